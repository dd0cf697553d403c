// Route positions from KML text and the gzip form of KML: the cases of
// real files (declarations, stray ampersands and HTML entities in names)
// and of hostile ones (DTDs, entities, broken XML), whose route elements
// still give their points and which never throw.
#include "core/utils/gzip_bytes.h"
#include "core/utils/kml_gzip_codec.h"
#include "core/utils/kml_parser.h"

#include <gtest/gtest.h>

// Checks how positions are read from KML text and how that text is packed to gzip and back. The
// table test passes each text to parseKmlCoordinates() and compares the whole list, so order
// counts as much as values. The cases treat KML as text to be searched for route elements, not as
// a document that has to be well formed. The codec test sends texts through compressKmlText() and
// decompressKmlBytes(), then feeds the latter streams it must refuse.
TEST(KmlParser, FindsRoutePositionsInDocumentOrder)
{
    using Points = QList<GeoPoint>;
    // Numbers may have a sign, an exponent or a bare decimal point: -1.5e1 is -15, and both .5 and
    // 5. are accepted. NaN, Infinity and 1e999, which overflows a double, drop their tuple without
    // touching its neighbours.
    const struct {
        // Printed when a case fails, as the loop goes on to the remaining cases.
        const char *name;
        // A route element is found by its exact tag in any letter case; an attribute or a blank
        // inside the tag hides it. An opening tag without its closing tag gives nothing. Entities
        // and CDATA stay as written: <![CDATA[1,2 3,4]]> splits at the blank into two pieces,
        // neither of which is a pair of numbers. Elements after a stray </kml> still count.
        const char *kml;
        // KML writes longitude first and GeoPoint takes latitude first, so 9.1,45.2,0 becomes
        // {45.2, 9.1}; altitude and further fields are ignored. If gx:coord elements give at least
        // one valid point, the coordinates elements are left out; if all of them are bad,
        // coordinates are used instead. Bad tuples are dropped singly: of "1,2 3 x,4 5,y 6,7 ,8
        // 9,10" only 1,2 and 6,7 and 9,10 remain.
        Points points;
    } cases[] = {
        {"empty text", "", {}},
        {"no route elements", "<kml><Document><name>x</name></Document></kml>", {}},
        {"track with altitude",
         "<kml><gx:Track><gx:coord>9.19 45.46 120</gx:coord></gx:Track></kml>",
         {{45.46, 9.19}}},
        {"coordinates with blanks around",
         "<kml><LineString><coordinates>\n  9.1,45.2,0 9.2,45.3,0\n</coordinates></LineString></kml>",
         {{45.2, 9.1}, {45.3, 9.2}}},
        {"tabs and line breaks between tuples",
         "<kml><coordinates>9.1,45.2\t9.2,45.3\r\n9.3,45.4,0,extra</coordinates></kml>",
         {{45.2, 9.1}, {45.3, 9.2}, {45.4, 9.3}}},
        {"several placemarks in order",
         "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
         "<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>3,4 5,6</coordinates></LinearRing>"
         "</outerBoundaryIs></Polygon></Placemark></kml>",
         {{2, 1}, {4, 3}, {6, 5}}},
        {"tracks win over coordinates",
         "<kml><coordinates>1,2</coordinates><gx:coord>7 8 0</gx:coord><gx:coord>9 10</gx:coord></kml>",
         {{8, 7}, {10, 9}}},
        {"bad track elements fall back to coordinates",
         "<kml><gx:coord>7</gx:coord><gx:coord>a b</gx:coord><gx:coord> </gx:coord>"
         "<coordinates>1,2</coordinates></kml>",
         {{2, 1}}},
        {"bad tuples are skipped one by one",
         "<kml><coordinates>1,2 3 x,4 5,y 6,7 ,8 9,10</coordinates></kml>",
         {{2, 1}, {7, 6}, {10, 9}}},
        {"signs and exponents",
         "<kml><coordinates>-1.5e1,+4.5E-1 .5,5.</coordinates></kml>",
         {{0.45, -15}, {5, 0.5}}},
        {"no NaN, infinity or overflow",
         "<kml><coordinates>NaN,1 1,Infinity 1e999,1 2,3</coordinates></kml>",
         {{3, 2}}},
        {"tags in any case",
         "<kml><COORDINATES>1,2</COORDINATES><Coordinates>3,4</Coordinates></kml>",
         {{2, 1}, {4, 3}}},
        {"tags with attributes are not route elements",
         "<kml><coordinates id=\"a\">1,2</coordinates><coordinates>3,4</coordinates></kml>",
         {{4, 3}}},
        {"tags with blanks inside are not route elements",
         "<kml><coordinates >1,2</coordinates><coordinates>3,4</coordinates></kml>",
         {{4, 3}}},
        {"CDATA is not unwrapped", "<kml><coordinates><![CDATA[1,2 3,4]]></coordinates></kml>", {}},
        {"with the usual declarations",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
         "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark><gx:Track>"
         "<when>2026-01-01T10:00:00Z</when><gx:coord>9.19 45.46 "
         "0</gx:coord></gx:Track></Placemark></Document></kml>",
         {{45.46, 9.19}}},
        {"a line break before the declaration",
         "\r\n<?xml version=\"1.0\"?>\n<kml><coordinates>1,2 3,4</coordinates></kml>",
         {{2, 1}, {4, 3}}},
        {"a bare ampersand before the coordinates",
         "<kml><Document><name>Argine & canale</name><coordinates>1,2 3,4</coordinates></Document></kml>",
         {{2, 1}, {4, 3}}},
        {"an HTML entity before the coordinates",
         "<kml><description>Via&nbsp;Roma</description><coordinates>1,2</coordinates></kml>",
         {{2, 1}}},
        {"a later placemark's name with a bare ampersand",
         "<kml><Placemark><name>A</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
         "<Placemark><name>B</name><Point><coordinates>3,4</coordinates></Point></Placemark>"
         "<Placemark><name>C</name><Point><coordinates>5,6</coordinates></Point></Placemark>"
         "<Placemark><name>D & E</name><Point><coordinates>7,8</coordinates></Point></Placemark>"
         "<Placemark><name>F</name><Point><coordinates>9,10</coordinates></Point></Placemark>"
         "<Placemark><name>G</name><Point><coordinates>11,12</coordinates></Point></Placemark></kml>",
         {{2, 1}, {4, 3}, {6, 5}, {8, 7}, {10, 9}, {12, 11}}},
        {"broken XML around the route elements",
         "<kml><coordinates>1,2</coordinates><oops></kml><coordinates>3,4</coordinates>",
         {{2, 1}, {4, 3}}},
        {"a DOCTYPE costs nothing and declares nothing",
         "<!DOCTYPE kml [<!ENTITY a \"1,2 \"><!ENTITY b "
         "\"&a;&a;&a;&a;\">]><kml><coordinates>&b;</coordinates><coordinates>5,6</coordinates></kml>",
         {{6, 5}}},
        {"an external DTD is not fetched",
         "<!DOCTYPE kml SYSTEM \"file:///etc/passwd\"><kml><coordinates>1,2</coordinates></kml>",
         {{2, 1}}},
        {"an opening tag without its closing tag",
         "<kml><coordinates>1,2</coordinates><coordinates>3,4</kml>",
         {{2, 1}}},
        {"a file without coordinates",
         "<?xml version=\"1.0\"?><kml><Document><name>Percorso</name><Placemark><name>Vuoto</name>"
         "</Placemark></Document></kml>",
         {}},
    };
    for (const auto &c : cases) {
        // The literals hold UTF-8, so they are decoded explicitly. An exception from the parser
        // would fail the test here, which covers the rule that broken input gives fewer points and
        // not an error.
        EXPECT_EQ(parseKmlCoordinates(QString::fromUtf8(c.kml)), c.points) << c.name;
    }
}

TEST(KmlGzipCodec, RoundTripsAnyTextAndRefusesDamage)
{
    // Each text tests a different risk: an empty text, plain ASCII, characters of two, three and
    // four UTF-8 bytes, and a leading byte order mark. The last is part of the text here, so a
    // decoder that strips it would return one character too few.
    const QString texts[] = {QString(), QStringLiteral("<kml/>"),
                             QStringLiteral("<kml><name>Zanzare è già qui – 蚊 🦟</name></kml>"),
                             QString(QChar(0xFEFF)) + QStringLiteral("<kml/>")};
    for (const QString &text : texts) {
        // A null QString equals an empty one, so the first case only asks for an empty text back.
        EXPECT_EQ(decompressKmlBytes(compressKmlText(text)), text);
    }
    // A fixed stream tests unpacking on its own: a round trip would still pass if both directions
    // shared the same mistake. The literals are joined before fromHex() sees them, so where a line
    // breaks does not matter.
    EXPECT_EQ(
        decompressKmlBytes(QByteArray::fromHex("1f8b0800000000000203b3c9cecdb1b309c8494c4ecd4d2ccab6b3c94bcc4"
                                               "db50b482d4ace2f2ace5738bcc2461f2c62e39399971a"
                                               "5c529499976e67939c9f5f9492999758925a6c67a967a86362aa67a463a06"
                                               "00924814c631d031b7d642536fac89af5912cd307d90"
                                               "e00a07879d183000000")),
        QStringLiteral("<kml><Placemark><name>Percorso è</name><LineString><coordinates>9.1,45.2,0 9.2,45.3,0"
                       "</coordinates></LineString></Placemark></kml>"));

    // Plain KML is not taken as it stands: input without a gzip header is an error, so a caller
    // has to know which form it holds.
    EXPECT_THROW(decompressKmlBytes("<kml/>"), GzipError);
    // The gzip layer is intact here, so the failure must come from the text: 0xC3 opens a two-byte
    // UTF-8 sequence and 0x28 cannot continue it. The bytes are refused rather than read with a
    // replacement character.
    EXPECT_THROW(decompressKmlBytes(compressBytesToGzip("<kml>\xc3\x28</kml>")), std::runtime_error);
    // One byte over the limit. A run of blanks packs to a tiny fraction of its length, so it is
    // the unpacked size, not the size of the input, that has to be limited.
    EXPECT_THROW(decompressKmlBytes(compressBytesToGzip(QByteArray(kMaxKmlBytes + 1, ' '))), GzipError);
}
