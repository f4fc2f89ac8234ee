#include "notebook/KeptText.h"

#include "text/Cp1252.h"

#include <QList>

namespace notebook {

QString unkeepableCharacters(const QString &typed)
{
    QString found;
    // toUcs4 turns an unpaired surrogate into U+FFFD, which has no Windows-1252 byte either.
    for (const char32_t c : typed.toUcs4()) {
        if (c != U'?' && text::unicodeToCp1252(c) == '?') {
            const QString one = QString::fromUcs4(&c, 1);
            if (!found.contains(one)) {
                found += one;
            }
        }
    }
    return found;
}

bool hasControlCharacter(std::string_view cp1252)
{
    for (const char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90
            || b == 0x9D) {
            return true;
        }
    }
    return false;
}

bool onlyBlanks(std::string_view cp1252)
{
    for (const char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b > 0x20 && b != 0xA0 && !hasControlCharacter(std::string_view(&c, 1))) {
            return false;
        }
    }
    return true;
}

QString unkeepableRefusal(const QString &typed, TypedKind kind)
{
    const QString lost = unkeepableCharacters(typed);
    if (lost.isEmpty()) {
        return {};
    }
    // Blanks of other scripts (an em space, an ideographic space) would show as nothing in
    // the message: a name of nothing but blanks is said to be empty instead.
    if (typed.trimmed().isEmpty()) {
        return kind == TypedKind::Category
                   ? QStringLiteral("Categoria inválida: o nome de uma categoria começa com uma "
                                    "letra. Escolha um outro nome para esta categoria")
                   : QStringLiteral("[Nome da receita não preenchido]\n\nPreencha um nome para "
                                    "a receita");
    }
    if (kind == TypedKind::Category) {
        return QStringLiteral("Categoria inválida: o caderno não pode guardar estes caracteres "
                              "do nome: %1. Escolha um outro nome para esta categoria")
            .arg(lost);
    }
    return QStringLiteral("[O nome da receita contém caracteres que o caderno não pode "
                          "guardar: %1]\n\nPreencha um outro nome para a receita")
        .arg(lost);
}

} // namespace notebook
