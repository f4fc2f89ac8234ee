#pragma once

// The data layout's names now live in the store; this keeps the importer building until it
// includes store/NotebookFiles.h itself.

#include "store/NotebookFiles.h"

namespace notebook {
namespace files = store::files;
}
