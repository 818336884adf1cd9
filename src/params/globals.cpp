// The program's single instances of the shared parameter records.
#include "params/detect_params.h"
#include "params/dialog_descriptor.h"
#include "params/param_table.h"

namespace mv {

DetectParams gParams;
ParamEntry gParamTable[kParamRows];
PageLayout gParamPages;
DialogSpec gParamDialog;

}  // namespace mv
