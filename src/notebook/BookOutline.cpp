#include "notebook/BookOutline.h"

#include <QFile>
#include <QIODevice>
#include <QTimeZone>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>
#include <string>

namespace notebook {

namespace {

// Hands what QPDFWriter writes to a Qt device (the book's QSaveFile).
class DevicePipeline : public Pipeline
{
public:
    explicit DevicePipeline(QIODevice &device) : Pipeline("book", nullptr), m_device(device) {}
    void write(unsigned char const *data, size_t length) override
    {
        while (length > 0) {
            const qint64 written =
                m_device.write(reinterpret_cast<const char *>(data), static_cast<qint64>(length));
            if (written <= 0) {
                throw std::runtime_error(m_device.errorString().toStdString());
            }
            data += written;
            length -= static_cast<size_t>(written);
        }
    }
    void finish() override {}

private:
    QIODevice &m_device;
};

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
            QPDFObjectHandle node = m_pdf.makeIndirectObject(dictionary);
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
        annotations.appendItem(m_pdf.makeIndirectObject(annotation));
    }

private:
    QPDF &m_pdf;
    const std::vector<QPDFObjectHandle> &m_pages;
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

// The document's information and its XMP say the same: a reader may show either.
void setMetadata(QPDF &pdf, const BookOutline::Metadata &metadata)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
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

    const QByteArray packet = xmpPacket(metadata, producer);
    QPDFObjectHandle stream = pdf.newStream(std::string(packet.constData(), packet.size()));
    stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    pdf.getRoot().replaceKey("/Metadata", stream);
}

} // namespace

QString BookOutline::write(const QString &input, QIODevice &output) const
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(input).constData());
        Navigation navigation(pdf);

        QPDFObjectHandle root = pdf.getRoot();
        if (!items.empty()) {
            QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
            outlines.replaceKey("/Count",
                                QPDFObjectHandle::newInteger(navigation.addItems(items, outlines)));
            root.replaceKey("/Outlines", outlines);
            root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        }
        for (const Link &link : links) {
            navigation.addLink(link);
        }
        setMetadata(pdf, metadata);

        DevicePipeline pipeline(output);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipeline);
        // The streams Qt compressed are copied as they are: decoding and compressing every
        // page again would double the time of a long book for nothing.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        return {};
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
}

} // namespace notebook
