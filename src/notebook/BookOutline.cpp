#include "notebook/BookOutline.h"

#include <QFile>
#include <QIODevice>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>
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

// The update appended to the document: objects written one by one as they are made, each
// with its place for the cross-reference section. Nothing is held but those places and each
// page's number and top, so a book of any length takes a few megabytes here.
// NOTE: made as text, not as libqpdf's objects: those took about 30 MB more for a book of
// 1,000 recipes, growing with the book (qpdf 11.3 numbers a new object only after going
// through every object of the document).
class Update
{
public:
    Update(QPDF &pdf, QIODevice &output)
        : m_output(output),
          m_next(std::max(1, pdf.getTrailer().getKey("/Size").getIntValueAsInt()))
    {
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            m_pages.push_back(page.getObjGen());
            double top = 0;
            QPDFObjectHandle box = QPDFPageObjectHelper(page).getMediaBox();
            if (box.isRectangle()) {
                top = box.getArrayAsRectangle().ury;
            }
            m_tops.push_back(top);
        }
    }

    int reserve() { return m_next++; }
    int size() const { return m_next; }

    QPDFObjGen page(int number) const
    {
        if (number < 1 || number > static_cast<int>(m_pages.size())) {
            throw std::out_of_range("page " + std::to_string(number) + " of "
                                    + std::to_string(m_pages.size()));
        }
        return m_pages[static_cast<std::size_t>(number - 1)];
    }

    // The top of the page, at the reader's present zoom.
    QByteArray destination(int number) const
    {
        return "[" + reference(page(number)) + " /XYZ 0 "
               + QByteArray::number(m_tops[static_cast<std::size_t>(number - 1)], 'f', 2)
               + " null]";
    }

    static QByteArray reference(QPDFObjGen id)
    {
        return QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " R";
    }
    static QByteArray reference(int number) { return reference(QPDFObjGen(number, 0)); }

    void write(QPDFObjGen id, const QByteArray &body)
    {
        m_places.emplace_back(id, m_offset);
        put(QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n"
            + body + "\nendobj\n");
    }
    void write(int number, const QByteArray &body) { write(QPDFObjGen(number, 0), body); }

    // The cross-reference section of what was written and the trailer, which points back
    // to the document's own section.
    void finish(const QByteArray &trailer)
    {
        std::sort(m_places.begin(), m_places.end());
        QByteArray xref = "xref\n";
        for (const auto &[id, at] : m_places) {
            // One subsection per object: entries of exactly twenty bytes each.
            xref += QByteArray::number(id.getObj()) + " 1\n"
                    + QByteArray::number(at).rightJustified(10, '0') + ' '
                    + QByteArray::number(id.getGen()).rightJustified(5, '0') + " n\r\n";
        }
        const qint64 at = m_offset;
        put(xref + "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n");
    }

    void put(const QByteArray &bytes)
    {
        if (m_output.write(bytes) != bytes.size()) {
            throw std::runtime_error(m_output.errorString().toStdString());
        }
        m_offset += bytes.size();
    }

private:
    QIODevice &m_output;
    qint64 m_offset = 0;
    int m_next;
    std::vector<QPDFObjGen> m_pages;
    std::vector<double> m_tops;
    std::vector<std::pair<QPDFObjGen, qint64>> m_places;
};

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray unparsed(QPDFObjectHandle object)
{
    return bytesOf(object.unparse());
}

// A dictionary of the document as written, with entries added before its closing ">>"; the
// keys added are first taken out of it.
QByteArray withEntries(QPDFObjectHandle dictionary, const std::vector<std::string> &keys,
                       const QByteArray &entries)
{
    QPDFObjectHandle copy = dictionary.shallowCopy();
    for (const std::string &key : keys) {
        copy.removeKey(key);
    }
    QByteArray text = bytesOf(copy.unparseResolved());
    const qsizetype end = text.lastIndexOf(">>");
    if (end < 0) {
        throw std::runtime_error("not a dictionary");
    }
    return text.insert(end, ' ' + entries + ' ');
}

// Writes the items under the parent numbered parent; returns how many items a reader shows
// with every item closed, i.e. the items themselves.
int writeItems(Update &update, const std::vector<BookOutline::Item> &items, int parent, int &first,
               int &last)
{
    std::vector<int> numbers;
    numbers.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        numbers.push_back(update.reserve());
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BookOutline::Item &item = items[i];
        QByteArray body = "<< /Title " + unparsed(textString(item.title)) + " /Parent "
                          + Update::reference(parent) + " /Dest " + update.destination(item.page);
        if (i > 0) {
            body += " /Prev " + Update::reference(numbers[i - 1]);
        }
        if (i + 1 < items.size()) {
            body += " /Next " + Update::reference(numbers[i + 1]);
        }
        if (!item.children.empty()) {
            int childFirst = 0;
            int childLast = 0;
            // Negative: closed, as a long book's categories are best shown at first.
            const int count = writeItems(update, item.children, numbers[i], childFirst, childLast);
            body += " /First " + Update::reference(childFirst) + " /Last "
                    + Update::reference(childLast) + " /Count " + QByteArray::number(-count);
        }
        update.write(numbers[i], body + " >>");
    }
    if (!numbers.empty()) {
        first = numbers.front();
        last = numbers.back();
    }
    return static_cast<int>(items.size());
}

// The links of each page, then the page (or its own array of annotations) listing them.
void writeLinks(QPDF &pdf, Update &update, std::vector<BookOutline::Link> links)
{
    std::stable_sort(links.begin(), links.end(),
                     [](const auto &a, const auto &b) { return a.page < b.page; });
    for (std::size_t i = 0; i < links.size();) {
        const int pageNumber = links[i].page;
        const QPDFObjGen pageId = update.page(pageNumber);
        QByteArray references;
        for (; i < links.size() && links[i].page == pageNumber; ++i) {
            const QRectF &r = links[i].rect;
            const int number = update.reserve();
            update.write(number, "<< /Type /Annot /Subtype /Link /Rect ["
                                     + QByteArray::number(r.left(), 'f', 2) + ' '
                                     + QByteArray::number(r.top(), 'f', 2) + ' '
                                     + QByteArray::number(r.right(), 'f', 2) + ' '
                                     + QByteArray::number(r.bottom(), 'f', 2)
                                     // no frame drawn around it
                                     + "] /Border [0 0 0] /Dest "
                                     + update.destination(links[i].target) + " /P "
                                     + Update::reference(pageId) + " >>");
            references += ' ' + Update::reference(number);
        }
        QPDFObjectHandle page = pdf.getObject(pageId);
        QPDFObjectHandle annotations = page.getKey("/Annots");
        QByteArray kept;
        for (int a = 0; annotations.isArray() && a < annotations.getArrayNItems(); ++a) {
            kept += ' ' + unparsed(annotations.getArrayItem(a));
        }
        if (annotations.isArray() && annotations.isIndirect()) {
            update.write(annotations.getObjGen(), "[" + kept + references + " ]");
        } else {
            update.write(pageId,
                         withEntries(page, {"/Annots"}, "/Annots [" + kept + references + " ]"));
        }
    }
}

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

// The document's information and its XMP say the same: a reader may show either. Writes
// both; returns the information's reference and the packet's number.
std::pair<QByteArray, int> writeMetadata(QPDF &pdf, Update &update,
                                         const BookOutline::Metadata &metadata)
{
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    QPDFObjGen infoId(0, 0);
    if (info.isDictionary() && info.isIndirect()) {
        infoId = info.getObjGen();
        info = info.shallowCopy();
    } else {
        infoId = QPDFObjGen(update.reserve(), 0);
        info = info.isDictionary() ? info.shallowCopy() : QPDFObjectHandle::newDictionary();
    }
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
    update.write(infoId, bytesOf(info.unparseResolved()));

    const QByteArray packet = xmpPacket(metadata, producer);
    const int packetNumber = update.reserve();
    update.write(packetNumber, "<< /Type /Metadata /Subtype /XML /Length "
                                   + QByteArray::number(packet.size()) + " >>\nstream\n" + packet
                                   + "\nendstream");
    return {Update::reference(infoId), packetNumber};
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

} // namespace

QString BookOutline::write(const QString &input, QIODevice &output) const
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(input).constData());
        QFile draft(input);
        if (!draft.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(draft.errorString().toStdString());
        }
        const qint64 previous = lastCrossReference(draft);
        Update update(pdf, output);
        // Nothing is written before every page named is known to be in the document.
        for (const Link &link : links) {
            update.page(link.page);
            update.page(link.target);
        }
        std::vector<const Item *> pending;
        for (const Item &item : items) {
            pending.push_back(&item);
        }
        while (!pending.empty()) {
            const Item *item = pending.back();
            pending.pop_back();
            update.page(item->page);
            for (const Item &child : item->children) {
                pending.push_back(&child);
            }
        }

        // An incremental update: the document as Qt wrote it, then the objects that are new
        // or changed, their cross-reference section and a trailer pointing back to Qt's.
        // Rewriting the whole document through QPDFWriter made a 10,000-recipe book take
        // 4.3 times as long as printing its documents plainly, and held 400 MB.
        if (!draft.seek(0)) {
            throw std::runtime_error(draft.errorString().toStdString());
        }
        QByteArray last;
        while (!draft.atEnd()) {
            const QByteArray chunk = draft.read(1 << 20);
            if (chunk.isEmpty()) {
                throw std::runtime_error(draft.errorString().toStdString());
            }
            update.put(chunk);
            last = chunk.right(1);
        }
        if (last != "\n" && last != "\r") {
            update.put("\n");
        }

        QPDFObjectHandle root = pdf.getRoot();
        QByteArray entries;
        if (!items.empty()) {
            const int outlines = update.reserve();
            int first = 0;
            int last = 0;
            const int count = writeItems(update, items, outlines, first, last);
            update.write(outlines, "<< /Type /Outlines /First " + Update::reference(first)
                                       + " /Last " + Update::reference(last) + " /Count "
                                       + QByteArray::number(count) + " >>");
            entries += "/Outlines " + Update::reference(outlines) + " /PageMode /UseOutlines ";
        }
        writeLinks(pdf, update, links);
        const auto [info, packet] = writeMetadata(pdf, update, metadata);
        entries += "/Metadata " + Update::reference(packet);
        update.write(root.getObjGen(),
                     withEntries(root, {"/Outlines", "/PageMode", "/Metadata"}, entries));

        QByteArray trailer = "<< /Size " + QByteArray::number(update.size()) + " /Root "
                             + Update::reference(root.getObjGen()) + " /Info " + info + " /Prev "
                             + QByteArray::number(previous);
        if (pdf.getTrailer().hasKey("/ID")) {
            trailer += " /ID " + unparsed(pdf.getTrailer().getKey("/ID"));
        }
        update.finish(trailer + " >>");
        return {};
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
}

} // namespace notebook
