#pragma once

// NOTE: a small RTF emitter for the demo documents, used until the rich-text library's
// writer is merged; same call shape as richtext::writeRtf.

#include <QTextDocument>

#include <string>

namespace demo {

std::string writeRtf(const QTextDocument &document);

} // namespace demo
