#include "platform/progress_state.h"

namespace mv {

ProgressState gProgress;

}  // namespace mv
