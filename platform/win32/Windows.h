// The whole window system in one include, as Windows code expects it.
#pragma once

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Com.h"
#include "platform/win32/Errors.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Region.h"
#include "platform/win32/Responder.h"
#include "platform/win32/System.h"
#include "platform/win32/WinRect.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/Window.h"
