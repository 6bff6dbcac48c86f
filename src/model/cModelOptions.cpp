#include "model/cModelOptions.h"

namespace {

TModelOptions& Current()
{
    static TModelOptions options;
    return options;
}

}  // namespace

const TModelOptions& ModelOptions() { return Current(); }

void SetModelOptions(const TModelOptions& options) { Current() = options; }
