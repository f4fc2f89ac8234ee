#include "store/Status.h"

namespace store {

Status Status::failure(Kind kind, std::string detail, int line)
{
    Status status;
    status.m_kind = kind;
    status.m_detail = std::move(detail);
    status.m_line = line;
    return status;
}

} // namespace store
