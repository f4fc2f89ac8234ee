#pragma once

#include "text/Status.h"

// store::Status became text::Status; the name stays while branches written against it are
// merged.
namespace store {
using Status = text::Status;
} // namespace store
