// Making and freeing visualisation contexts.
#include "platform/vki/VisContext.h"

vis_VisContext* vis_VisContextBegin() {
    return new vis_VisContext;
}
void vis_VisContextEnd(vis_VisContext* context) {
    delete context;
}
