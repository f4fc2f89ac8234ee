#include "notebook/BookOutline.h"

#include <QIODevice>
#include <QTimeZone>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QFile>

#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace notebook {

namespace {

// A PDF text string: the bytes themselves when plain ASCII, otherwise UTF-16BE after its
// byte order mark, so that accented names read the same in every viewer.
QPDFObjectHandle textString(const QString &value)
{
    bool ascii = true;
    for (const QChar c : value) {
        ascii = ascii && c.unicode() < 0x80;
    }
    if (ascii) {
        return QPDFObjectHandle::newString(value.toStdString());
    }
    std::string bytes = "\xFE\xFF";
    bytes.reserve(2 + 2 * static_cast<std::size_t>(value.size()));
    for (const QChar c : value) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return QPDFObjectHandle::newString(bytes);
}

QPDFObjectHandle real(double value)
{
    return QPDFObjectHandle::newReal(value, 2, true);
}

// Text for the XMP packet: escaped, without the control characters XML does not allow.
QString xmlText(const QString &value)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() >= 0x20 || c == u'\t') {
            clean += c;
        }
    }
    return clean.toHtmlEscaped();
}

class Navigation
{
public:
    Navigation(QPDF &pdf) : m_pdf(pdf), m_pages(pdf.getAllPages()) {}

    // An object of the update: new, or one of the document's that changes.
    QPDFObjectHandle add(QPDFObjectHandle object)
    {
        if (!object.isIndirect()) {
            object = m_pdf.makeIndirectObject(object);
        }
        m_changed.insert(object.getObjGen());
        return object;
    }
    const std::set<QPDFObjGen> &changed() const { return m_changed; }

    QPDFObjectHandle page(int number) const
    {
        if (number < 1 || number > static_cast<int>(m_pages.size())) {
            throw std::out_of_range("page " + std::to_string(number) + " of "
                                    + std::to_string(m_pages.size()));
        }
        return m_pages[static_cast<std::size_t>(number - 1)];
    }

    // The top of the page, at the reader's present zoom.
    QPDFObjectHandle destination(int number) const
    {
        QPDFObjectHandle target = page(number);
        QPDFObjectHandle top = QPDFObjectHandle::newNull();
        QPDFObjectHandle box = QPDFPageObjectHelper(target).getMediaBox();
        if (box.isRectangle()) {
            top = real(box.getArrayAsRectangle().ury);
        }
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(target);
        destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
        destination.appendItem(real(0));
        destination.appendItem(top);
        destination.appendItem(QPDFObjectHandle::newNull());
        return destination;
    }

    // Makes the items (indirect) under parent and links them as siblings; returns how many
    // items a reader shows with every item closed, i.e. the items themselves.
    int addItems(const std::vector<BookOutline::Item> &items, QPDFObjectHandle parent)
    {
        QPDFObjectHandle previous;
        for (const BookOutline::Item &item : items) {
            QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
            dictionary.replaceKey("/Title", textString(item.title));
            dictionary.replaceKey("/Dest", destination(item.page));
            dictionary.replaceKey("/Parent", parent);
            QPDFObjectHandle node = add(dictionary);
            if (!item.children.empty()) {
                // Negative: closed, as a long book's categories are best shown at first.
                node.replaceKey("/Count", QPDFObjectHandle::newInteger(-static_cast<long long>(
                                              addItems(item.children, node))));
            }
            if (previous.isInitialized()) {
                previous.replaceKey("/Next", node);
                node.replaceKey("/Prev", previous);
            } else {
                parent.replaceKey("/First", node);
            }
            parent.replaceKey("/Last", node);
            previous = node;
        }
        return static_cast<int>(items.size());
    }

    void addLink(const BookOutline::Link &link)
    {
        QPDFObjectHandle where = page(link.page);
        QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
        annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        annotation.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
        QPDFObjectHandle rect = QPDFObjectHandle::newArray();
        rect.appendItem(real(link.rect.left()));
        rect.appendItem(real(link.rect.top()));
        rect.appendItem(real(link.rect.right()));
        rect.appendItem(real(link.rect.bottom()));
        annotation.replaceKey("/Rect", rect);
        QPDFObjectHandle border = QPDFObjectHandle::newArray();
        for (int i = 0; i < 3; ++i) {
            border.appendItem(QPDFObjectHandle::newInteger(0)); // no frame drawn around it
        }
        annotation.replaceKey("/Border", border);
        annotation.replaceKey("/Dest", destination(link.target));
        annotation.replaceKey("/P", where);
        QPDFObjectHandle annotations = where.getKey("/Annots");
        if (!annotations.isArray()) {
            annotations = QPDFObjectHandle::newArray();
            where.replaceKey("/Annots", annotations);
        }
        annotations.appendItem(add(annotation));
        add(annotations.isIndirect() ? annotations : where);
    }

private:
    QPDF &m_pdf;
    const std::vector<QPDFObjectHandle> &m_pages;
    std::set<QPDFObjGen> m_changed;
};

QString pdfDate(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'"));
}

QByteArray xmpPacket(const BookOutline::Metadata &metadata, const QString &producer)
{
    const QString date = metadata.created.toUTC().toString(Qt::ISODate);
    QString creator;
    if (!metadata.author.isEmpty()) {
        creator = QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>")
                      .arg(xmlText(metadata.author));
    }
    return QStringLiteral(
               "<?xpacket begin='\uFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about=''"
               " xmlns:dc='http://purl.org/dc/elements/1.1/'"
               " xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
               " xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
               "<dc:format>application/pdf</dc:format>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "%2\n"
               "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
               "<xmp:CreateDate>%4</xmp:CreateDate>\n"
               "<xmp:ModifyDate>%4</xmp:ModifyDate>\n"
               "<pdf:Producer>%5</pdf:Producer>\n"
               "</rdf:Description>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
        .arg(xmlText(metadata.title), creator, xmlText(metadata.creator), date, xmlText(producer))
        .toUtf8();
}

struct WrittenMetadata
{
    QPDFObjectHandle info;
    QPDFObjectHandle packetObject; // the catalog's /Metadata, written out by hand
    QByteArray packet;
};

// The document's information and its XMP say the same: a reader may show either.
WrittenMetadata setMetadata(QPDF &pdf, Navigation &navigation,
                            const BookOutline::Metadata &metadata)
{
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (!info.isDictionary()) {
        info = QPDFObjectHandle::newDictionary();
    }
    info = navigation.add(info);
    QString producer;
    if (info.getKey("/Producer").isString()) {
        producer = QString::fromStdString(info.getKey("/Producer").getUTF8Value());
    }
    info.replaceKey("/Title", textString(metadata.title));
    if (metadata.author.isEmpty()) {
        info.removeKey("/Author");
    } else {
        info.replaceKey("/Author", textString(metadata.author));
    }
    info.replaceKey("/Creator", textString(metadata.creator));
    info.replaceKey("/CreationDate", textString(pdfDate(metadata.created)));
    info.replaceKey("/ModDate", textString(pdfDate(metadata.created)));

    // A number for the stream, whose text is written out by hand.
    // (A dictionary, not a null: a key whose value is null counts as absent.)
    QPDFObjectHandle packetObject = navigation.add(QPDFObjectHandle::newDictionary());
    pdf.getRoot().replaceKey("/Metadata", packetObject);
    return {info, packetObject, xmpPacket(metadata, producer)};
}

// Where the document's last cross-reference section starts, from its "startxref" line.
qint64 lastCrossReference(QFile &file)
{
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0) {
        throw std::runtime_error("no startxref");
    }
    bool ok = false;
    const qint64 offset =
        end.mid(at + 9).trimmed().split('\n').value(0).split('\r').value(0).trimmed().toLongLong(
            &ok);
    if (!ok) {
        throw std::runtime_error("bad startxref");
    }
    return offset;
}

void put(QIODevice &output, const QByteArray &bytes)
{
    if (output.write(bytes) != bytes.size()) {
        throw std::runtime_error(output.errorString().toStdString());
    }
}

} // namespace

QString BookOutline::write(const QString &input, QIODevice &output) const
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(input).constData());
        Navigation navigation(pdf);

        QPDFObjectHandle root = navigation.add(pdf.getRoot());
        if (!items.empty()) {
            QPDFObjectHandle outlines = navigation.add(QPDFObjectHandle::newDictionary());
            outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
            outlines.replaceKey("/Count",
                                QPDFObjectHandle::newInteger(navigation.addItems(items, outlines)));
            root.replaceKey("/Outlines", outlines);
            root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        }
        for (const Link &link : links) {
            navigation.addLink(link);
        }
        const WrittenMetadata written = setMetadata(pdf, navigation, metadata);

        // An incremental update: the document as Qt wrote it, then the objects that are new
        // or changed, their cross-reference section and a trailer pointing back to Qt's.
        // Rewriting the whole document (QPDFWriter) held every object of a 10,000-recipe
        // book at once, near 400 MB, and took longer than drawing it.
        QFile draft(input);
        if (!draft.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(draft.errorString().toStdString());
        }
        const qint64 previous = lastCrossReference(draft);
        if (!draft.seek(0)) {
            throw std::runtime_error(draft.errorString().toStdString());
        }
        qint64 offset = 0;
        QByteArray last;
        while (!draft.atEnd()) {
            const QByteArray chunk = draft.read(1 << 20);
            if (chunk.isEmpty()) {
                throw std::runtime_error(draft.errorString().toStdString());
            }
            put(output, chunk);
            offset += chunk.size();
            last = chunk.right(1);
        }
        if (last != "\n" && last != "\r") {
            put(output, "\n");
            ++offset;
        }

        std::map<int, qint64> offsets;
        int size = static_cast<int>(pdf.getTrailer().getKey("/Size").getIntValueAsInt());
        for (const QPDFObjGen &id : navigation.changed()) {
            offsets[id.getObj()] = offset;
            size = std::max(size, id.getObj() + 1);
            QByteArray text =
                QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n";
            if (id == written.packetObject.getObjGen()) {
                text += "<< /Type /Metadata /Subtype /XML /Length "
                        + QByteArray::number(written.packet.size()) + " >>\nstream\n"
                        + written.packet + "\nendstream";
            } else {
                const std::string body = pdf.getObjectByObjGen(id).unparseResolved();
                text += QByteArray(body.data(), static_cast<qsizetype>(body.size()));
            }
            text += "\nendobj\n";
            put(output, text);
            offset += text.size();
        }

        QByteArray xref = "xref\n";
        for (const auto &[number, at] : offsets) {
            // One subsection per object: entries of exactly twenty bytes each.
            xref += QByteArray::number(number) + " 1\n"
                    + QByteArray::number(at).rightJustified(10, '0') + " 00000 n\r\n";
        }
        QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
        trailer.replaceKey("/Root", root);
        trailer.replaceKey("/Info", written.info);
        trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));
        if (pdf.getTrailer().hasKey("/ID")) {
            trailer.replaceKey("/ID", pdf.getTrailer().getKey("/ID"));
        }
        const std::string trailerText = trailer.unparse();
        xref += "trailer\n"
                + QByteArray(trailerText.data(), static_cast<qsizetype>(trailerText.size()))
                + "\nstartxref\n" + QByteArray::number(offset) + "\n%%EOF\n";
        put(output, xref);
        return {};
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
}

} // namespace notebook
