// The storyboard's render. The render library and its stop dialog join here; until they do, choosing
// to render goes on as if the user had chosen not to.
#include "storyboard.h"

bool Storyboard::render()
{
    return true;
}
