#include "notebook/import/LenientJson.h"

namespace notebook::import::json {

const Value *Value::member(QStringView key) const
{
    for (const auto &[name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

namespace {

class Parser
{
public:
    explicit Parser(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool tooDeep() const { return m_tooDeep; }

    // Moves to the next '{' or '[' that opens a value; false at the end.
    bool seekValue()
    {
        while (!atEnd() && m_text[m_pos] != u'{' && m_text[m_pos] != u'[') {
            ++m_pos;
        }
        return !atEnd();
    }

    Value value(int depth)
    {
        Value v;
        skipBlanks();
        if (atEnd()) {
            return v;
        }
        const QChar c = m_text[m_pos];
        if (c == u'{' || c == u'[') {
            if (depth >= maxDepth) {
                m_tooDeep = true;
                m_pos = m_text.size();
                return v;
            }
            ++m_pos;
            if (c == u'{') {
                object(v, depth + 1);
            } else {
                array(v, depth + 1);
            }
        } else if (c == u'"' || c == u'\'') {
            v.type = Value::Type::String;
            v.text = string();
        } else if (c == u'-' || c == u'+' || c == u'.' || c.isDigit()) {
            v.type = Value::Type::Number;
            v.text = word();
        } else {
            const QString w = word();
            if (w == u"true" || w == u"false") {
                v.type = Value::Type::Bool;
                v.text = w;
            } else if (w == u"null" || w.isEmpty()) {
                if (w.isEmpty()) {
                    ++m_pos; // a sign that starts no value
                }
            } else {
                v.type = Value::Type::String; // a bare word, as some pages write
                v.text = w;
            }
        }
        return v;
    }

private:
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace()) {
            ++m_pos;
        }
    }

    // Blanks and the separators real pages put between items: commas, stray semicolons.
    void skipSeparators()
    {
        while (!atEnd()
               && (m_text[m_pos].isSpace() || m_text[m_pos] == u',' || m_text[m_pos] == u';')) {
            ++m_pos;
        }
    }

    QString word()
    {
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const QChar c = m_text[m_pos];
            if (c.isLetterOrNumber() || c == u'-' || c == u'+' || c == u'.' || c == u'_'
                || c == u'@' || c == u'$') {
                ++m_pos;
            } else {
                break;
            }
        }
        return m_text.mid(start, m_pos - start).toString();
    }

    QString string()
    {
        const QChar quote = m_text[m_pos++];
        QString out;
        while (!atEnd()) {
            const QChar c = m_text[m_pos++];
            if (c == quote) {
                return out;
            }
            if (c != u'\\') {
                out.append(c); // a raw line break included
                continue;
            }
            if (atEnd()) {
                break;
            }
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case 'n':
                out.append(u'\n');
                break;
            case 't':
                out.append(u'\t');
                break;
            case 'r':
                out.append(u'\r');
                break;
            case 'b':
            case 'f':
                out.append(u' ');
                break;
            case 'u': {
                bool ok = false;
                const ushort code =
                    m_pos + 4 <= m_text.size() ? m_text.mid(m_pos, 4).toUShort(&ok, 16) : 0;
                if (ok) {
                    m_pos += 4;
                    out.append(QChar(code));
                } else {
                    out.append(u'u');
                }
                break;
            }
            default:
                out.append(e);
            }
        }
        return out; // unterminated: what was read
    }

    void array(Value &v, int depth)
    {
        v.type = Value::Type::Array;
        for (;;) {
            skipSeparators();
            if (atEnd() || m_tooDeep) {
                return;
            }
            if (m_text[m_pos] == u']') {
                ++m_pos;
                return;
            }
            if (m_text[m_pos] == u'}') {
                ++m_pos; // a mismatched closer ends the array as well
                return;
            }
            const qsizetype before = m_pos;
            v.items.push_back(value(depth));
            if (m_pos == before) {
                ++m_pos;
            }
        }
    }

    void object(Value &v, int depth)
    {
        v.type = Value::Type::Object;
        for (;;) {
            skipSeparators();
            if (atEnd() || m_tooDeep) {
                return;
            }
            const QChar c = m_text[m_pos];
            if (c == u'}' || c == u']') {
                ++m_pos;
                return;
            }
            QString key;
            if (c == u'"' || c == u'\'') {
                key = string();
            } else {
                key = word();
                if (key.isEmpty()) {
                    ++m_pos; // junk between members
                    continue;
                }
            }
            skipBlanks();
            if (!atEnd() && m_text[m_pos] == u':') {
                ++m_pos;
                Value member = value(depth);
                v.members.push_back(Member{std::move(key), std::move(member)});
            }
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_tooDeep = false;
};

} // namespace

std::optional<std::vector<Value>> parseAll(QStringView text, QString *error)
{
    Parser parser(text);
    std::vector<Value> values;
    while (parser.seekValue()) {
        values.push_back(parser.value(0));
        if (parser.tooDeep()) {
            if (error != nullptr) {
                *error = QStringLiteral("JSON-LD aninhado em mais de %1 níveis").arg(maxDepth);
            }
            return std::nullopt;
        }
    }
    return values;
}

} // namespace notebook::import::json
