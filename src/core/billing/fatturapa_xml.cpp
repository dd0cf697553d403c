// The invoice file: the FatturaPA 1.2 document of an invoice that passed
// FatturaPa::validate, element by element in the schema's order.
#include "build_settings.h"
#include "core/billing/billing_amount.h"
#include "core/billing/fatturapa.h"
#include "core/billing/fatturapa_fields.h"
#include "core/billing/invoice_text.h"

#include <QXmlStreamWriter>

namespace {

using namespace FatturaPaFields;

// Used twice at the root, as the value of xmlns:p and as the first half of xsi:schemaLocation; the
// two have to be the same text for the schema to be found.
const QString kNamespace = QStringLiteral("http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2");
const QString kSchemaFile = QStringLiteral("http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/"
                                           "v1.2/Schema_del_file_xml_FatturaPA_versione_1.2.xsd");

// Year, month and day are padded with zeros to 4, 2 and 2 places, so the fifth of March ends in
// "-03-05".
QString dateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// A thin layer over QXmlStreamWriter that puts amounts and dates in the file's form. The byte
// array is not owned and has to outlive the writer. Text values are escaped by QXmlStreamWriter,
// so callers pass them unescaped.
class Writer {
public:
    explicit Writer(QByteArray *out) : m_xml(out)
    {
        // Line breaks and indentation go between elements only; an element written with its text
        // stays on one line, so no value gains whitespace.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    QXmlStreamWriter &xml() { return m_xml; }

    void open(const QString &name) { m_xml.writeStartElement(name); }
    // Closes the innermost open element without naming it. Each open needs its own close,
    // otherwise the elements that follow end up nested one level too deep.
    void close() { m_xml.writeEndElement(); }
    void text(const QString &name, const QString &value) { m_xml.writeTextElement(name, value); }
    void amount(const QString &name, qint64 hundredths) { text(name, hundredthsText(hundredths)); }
    void date(const QString &name, const QDate &value) { text(name, dateText(value)); }

    // Shared by issuer and customer. A party that is not Italian gets the postal code "00000" and
    // no province, whatever was typed, which is why validate does not ask a foreign customer for
    // them.
    void sede(const BillingParty &party)
    {
        open(QStringLiteral("Sede"));
        text(QStringLiteral("Indirizzo"), address(party));
        text(QStringLiteral("CAP"),
             party.isItalian() ? party.postalCode.value_or(QString()).trimmed() : QStringLiteral("00000"));
        text(QStringLiteral("Comune"), city(party));
        if (party.isItalian()) {
            text(QStringLiteral("Provincia"), party.province.value_or(QString()).trimmed().toUpper());
        }
        text(QStringLiteral("Nazione"), country(party));
        close();
    }

    // Totals the lines of one nature, so the nature has to be the one those lines carry and the
    // taxable amount their sum. The tax is a fixed 0.00 because the rate is.
    void summary(const QString &nature, qint64 taxable, const QString &reference)
    {
        open(QStringLiteral("DatiRiepilogo"));
        text(QStringLiteral("AliquotaIVA"), QStringLiteral("0.00"));
        text(QStringLiteral("Natura"), nature);
        amount(QStringLiteral("ImponibileImporto"), taxable);
        text(QStringLiteral("Imposta"), QStringLiteral("0.00"));
        text(QStringLiteral("RiferimentoNormativo"), reference);
        close();
    }

private:
    QXmlStreamWriter m_xml;
};

// Writes who transmits, who issues and who receives, in that order. The values are printed without
// another check and rely on validate having passed.
void writeHeader(Writer &w, const InvoiceDraft &invoice)
{
    const BillingParty &issuer = invoice.issuer;
    const BillingParty &customer = invoice.customer;
    w.open(QStringLiteral("FatturaElettronicaHeader"));

    w.open(QStringLiteral("DatiTrasmissione"));
    w.open(QStringLiteral("IdTrasmittente"));
    w.text(QStringLiteral("IdPaese"), QStringLiteral("IT"));
    // The transmitter comes from the build settings and is separate from the issuer, whose own VAT
    // number follows in CedentePrestatore.
    w.text(QStringLiteral("IdCodice"), BuildSettings::transmitterTaxId());
    w.close();
    w.text(QStringLiteral("ProgressivoInvio"), FatturaPa::progressiveCode(invoice.progressive));
    w.text(QStringLiteral("FormatoTrasmissione"), QStringLiteral("FPR12"));
    // Three cases: a foreign customer gets "XXXXXXX"; an Italian one with a usable code gets that
    // code; otherwise the code is "0000000" and the certified e-mail address follows. A code of
    // five characters counts as none, so that invoice goes by e-mail address, which validate has
    // then required to be well formed.
    if (!customer.isItalian()) {
        w.text(QStringLiteral("CodiceDestinatario"), QStringLiteral("XXXXXXX"));
    } else if (const std::optional<QString> code = recipientCode(invoice)) {
        w.text(QStringLiteral("CodiceDestinatario"), *code);
    } else {
        w.text(QStringLiteral("CodiceDestinatario"), QStringLiteral("0000000"));
        w.text(QStringLiteral("PECDestinatario"), invoice.pec.value_or(QString()).trimmed());
    }
    w.close();

    w.open(QStringLiteral("CedentePrestatore"));
    w.open(QStringLiteral("DatiAnagrafici"));
    w.open(QStringLiteral("IdFiscaleIVA"));
    w.text(QStringLiteral("IdPaese"), country(issuer));
    // The VAT check accepts blanks and a leading "IT", so "IT 01234567897" is a valid entry. Only
    // its digits belong here, as the country has its own element above.
    w.text(QStringLiteral("IdCodice"), InvoiceText::digits(issuer.vatNumber));
    w.close();
    if (!InvoiceText::blank(issuer.taxCode)) {
        w.text(QStringLiteral("CodiceFiscale"), InvoiceText::compact(issuer.taxCode));
    }
    w.open(QStringLiteral("Anagrafica"));
    w.text(QStringLiteral("Denominazione"), name(issuer));
    w.close();
    // The regime, the zero rate, the nature N2.2 and the references to law 190/2014 are all fixed
    // texts that depend on each other; changing one means revisiting the others.
    w.text(QStringLiteral("RegimeFiscale"), QStringLiteral("RF19"));
    w.close();
    w.sede(issuer);
    w.close();

    w.open(QStringLiteral("CessionarioCommittente"));
    w.open(QStringLiteral("DatiAnagrafici"));
    if (!InvoiceText::blank(customer.vatNumber)) {
        w.open(QStringLiteral("IdFiscaleIVA"));
        w.text(QStringLiteral("IdPaese"), country(customer));
        // A foreign VAT number may contain letters that taking the digits would lose: "atu
        // 12345678" has to become "ATU12345678". An Italian one is reduced to its digits, as for
        // the issuer.
        w.text(QStringLiteral("IdCodice"), customer.isItalian() ? InvoiceText::digits(customer.vatNumber)
                                                                : InvoiceText::compact(customer.vatNumber));
        w.close();
    }
    // A foreign customer's tax code is left out, since validate does not judge it.
    if (customer.isItalian() && !InvoiceText::blank(customer.taxCode)) {
        w.text(QStringLiteral("CodiceFiscale"), InvoiceText::compact(customer.taxCode));
    }
    w.open(QStringLiteral("Anagrafica"));
    w.text(QStringLiteral("Denominazione"), name(customer));
    w.close();
    w.close();
    w.sede(customer);
    w.close();

    w.close();
}

// Writes the detail lines first and the summaries after them. The totals are passed in rather than
// worked out again, so that lines, summaries and document total rest on the same figures.
void writeLines(Writer &w, const InvoiceDraft &invoice, const InvoiceTotals &totals)
{
    int number = 0;
    for (const InvoiceLine &line : invoice.lines) {
        w.open(QStringLiteral("DettaglioLinee"));
        w.text(QStringLiteral("NumeroLinea"), QString::number(++number));
        w.text(QStringLiteral("Descrizione"), description(line));
        w.amount(QStringLiteral("Quantita"), line.quantity);
        // The unit can become empty after cleaning even if something was typed; the element is
        // then omitted rather than written empty.
        if (const QString lineUnit = unit(line); !lineUnit.isEmpty()) {
            w.text(QStringLiteral("UnitaMisura"), lineUnit);
        }
        if (line.periodFrom) {
            w.date(QStringLiteral("DataInizioPeriodo"), *line.periodFrom);
        }
        if (line.periodTo) {
            w.date(QStringLiteral("DataFinePeriodo"), *line.periodTo);
        }
        w.amount(QStringLiteral("PrezzoUnitario"), line.unitPrice);
        w.amount(QStringLiteral("PrezzoTotale"), line.total());
        w.text(QStringLiteral("AliquotaIVA"), QStringLiteral("0.00"));
        w.text(QStringLiteral("Natura"), QStringLiteral("N2.2"));
        w.close();
    }
    // A duty charged to the customer becomes one more line, numbered after the last: with three
    // lines it is number 4. When the issuer bears the duty there is no such line, and it appears
    // only in DatiBollo.
    if (totals.stampCharged) {
        w.open(QStringLiteral("DettaglioLinee"));
        w.text(QStringLiteral("NumeroLinea"), QString::number(++number));
        w.text(QStringLiteral("Descrizione"), QStringLiteral("Imposta di bollo assolta in modo virtuale"));
        w.text(QStringLiteral("Quantita"), QStringLiteral("1.00"));
        w.amount(QStringLiteral("PrezzoUnitario"), totals.stampDuty);
        w.amount(QStringLiteral("PrezzoTotale"), totals.stampDuty);
        w.text(QStringLiteral("AliquotaIVA"), QStringLiteral("0.00"));
        w.text(QStringLiteral("Natura"), QStringLiteral("N1"));
        w.close();
    }
    // The taxable amount excludes the duty, which has its own nature and so its own summary. The
    // second summary depends on the same condition as the duty line, so N1 is summarised exactly
    // when a line carries it.
    w.summary(
        QStringLiteral("N2.2"), totals.taxable,
        QStringLiteral("Operazione in franchigia da IVA ai sensi dell'art. 1, commi 54-89, L. 190/2014"));
    if (totals.stampCharged) {
        w.summary(QStringLiteral("N1"), totals.stampDuty, QStringLiteral("Escluso art. 15 DPR 633/1972"));
    }
}

// Works out the totals once and uses them for the duty, the document total, the lines and the
// payment, so that these amounts agree.
void writeBody(Writer &w, const InvoiceDraft &invoice)
{
    const InvoiceTotals totals = FatturaPa::totals(invoice);
    w.open(QStringLiteral("FatturaElettronicaBody"));

    w.open(QStringLiteral("DatiGenerali"));
    w.open(QStringLiteral("DatiGeneraliDocumento"));
    w.text(QStringLiteral("TipoDocumento"), QStringLiteral("TD01"));
    w.text(QStringLiteral("Divisa"), QStringLiteral("EUR"));
    w.date(QStringLiteral("Data"), invoice.date);
    w.text(QStringLiteral("Numero"), InvoiceText::clean(invoice.number));
    // Depends on the duty existing, not on who pays it. With a taxable amount of 10000 cents and a
    // duty of 200, this block is written either way, while the document total is 10200 if the
    // customer is charged and 10000 if not.
    if (totals.stampDuty > 0) {
        w.open(QStringLiteral("DatiBollo"));
        w.text(QStringLiteral("BolloVirtuale"), QStringLiteral("SI"));
        w.amount(QStringLiteral("ImportoBollo"), totals.stampDuty);
        w.close();
    }
    w.amount(QStringLiteral("ImportoTotaleDocumento"), totals.total());
    w.text(QStringLiteral("Causale"),
           QStringLiteral("Operazione effettuata ai sensi dell'art. 1, commi da 54 a 89, "
                          "della Legge n. 190/2014 - Regime forfettario."));
    w.close();
    w.close();

    w.open(QStringLiteral("DatiBeniServizi"));
    writeLines(w, invoice, totals);
    w.close();

    w.open(QStringLiteral("DatiPagamento"));
    w.text(QStringLiteral("CondizioniPagamento"), QStringLiteral("TP02"));
    w.open(QStringLiteral("DettaglioPagamento"));
    w.text(QStringLiteral("ModalitaPagamento"), QStringLiteral("MP05"));
    // Calendar days, not months: 31 January plus 30 days falls on 2 March, or on 1 March in a leap
    // year.
    w.date(QStringLiteral("DataScadenzaPagamento"), invoice.date.addDays(invoice.paymentDays));
    w.amount(QStringLiteral("ImportoPagamento"), totals.total());
    if (!InvoiceText::blank(invoice.iban)) {
        w.text(QStringLiteral("IBAN"), InvoiceText::compact(invoice.iban));
    }
    w.close();
    w.close();

    w.close();
}

} // namespace

// Expects an invoice that validate found no problem with; it reports no errors itself. The root
// and its attributes come first, then header and body, both inside the root.
QString FatturaPa::buildXml(const InvoiceDraft &invoice)
{
    QByteArray out;
    Writer w(&out);
    w.xml().writeStartDocument();
    // Written as plain attributes so that they stand in this order, with the
    // version first.
    w.open(QStringLiteral("p:FatturaElettronica"));
    // Attributes have to be written before the root's first child, because QXmlStreamWriter closes
    // the start tag when the next element begins.
    w.xml().writeAttribute(QStringLiteral("versione"), QStringLiteral("FPR12"));
    w.xml().writeAttribute(QStringLiteral("xmlns:ds"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#"));
    w.xml().writeAttribute(QStringLiteral("xmlns:p"), kNamespace);
    w.xml().writeAttribute(QStringLiteral("xmlns:xsi"),
                           QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // The attribute holds a pair, the namespace and the schema's address, separated by one blank.
    w.xml().writeAttribute(QStringLiteral("xsi:schemaLocation"), kNamespace + QLatin1Char(' ') + kSchemaFile);
    writeHeader(w, invoice);
    writeBody(w, invoice);
    w.close();
    w.xml().writeEndDocument();
    // QXmlStreamWriter fills the byte array in UTF-8, so it is decoded as UTF-8.
    return QString::fromUtf8(out);
}
