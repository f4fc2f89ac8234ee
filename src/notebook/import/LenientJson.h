#pragma once

// A JSON reader for what web pages hold in their JSON-LD scripts, which is often not quite
// JSON: it reads through a line break inside a string, a trailing comma, a semicolon
// between members, single-quoted strings and text after the last brace, and gives up (with
// a reason) only on nesting deeper than a bound, so a hostile page cannot exhaust the
// stack.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace notebook::import::json {

struct Member;

struct Value
{
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    QString text; // a string's text, a number as written, "true" or "false"
    std::vector<Value> items;
    std::vector<Member> members;

    // The first member of that name; null when there is none.
    const Value *member(QStringView key) const;
    bool isString() const { return type == Type::String; }
};

struct Member
{
    QString name;
    Value value;
};

inline constexpr int maxDepth = 64;

// Every top-level value found in the text, in order (a script may hold several, or junk
// around one). Nothing, with the reason in `error`, when the nesting goes deeper than
// maxDepth.
std::optional<std::vector<Value>> parseAll(QStringView text, QString *error = nullptr);

} // namespace notebook::import::json
