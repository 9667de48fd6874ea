// The class library in one include.
#pragma once

#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/RuntimeClass.h"
#include "platform/mfc/Splitter.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
