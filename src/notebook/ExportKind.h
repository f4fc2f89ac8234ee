#pragma once

// The five ways a recipe is exported. The viewer's kernel, its windows and pnlm name them
// with this one list.

namespace notebook {

enum class ExportKind { Html, Program, RichText, PlainText, Picture };

} // namespace notebook
