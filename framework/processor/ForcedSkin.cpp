#include "ForcedSkin.h"

namespace velor
{
ForcedSkin forcedSkin;
} // namespace velor
