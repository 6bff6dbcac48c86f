/*
 * Exercises the tagged value stream: TValueWriter appends tagged values to a byte buffer, and
 * TValueReader walks the buffer back with a moving position, throwing EStreamRead on bad data.
 * Integers, texts, floats, dates, booleans, list markers and untagged raw bytes are written and
 * read in sequence. The tests pin both the exact bytes and the round trip. Scrambled texts go
 * through Win1252 encoding and ScrambleBytes with a key, and the reader picks that key from the
 * format version. The 80-bit extended conversions behind the float tag are checked separately, bit
 * for bit.
 */
#include "model/cCryptStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Lets byte tables be written as plain numbers; each value is cut to a char, so 0xFF is stored as
// the byte FF whatever the sign of char.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Runs the write callback on a fresh writer and returns its bytes, checking along the way that
// Size matches the buffer and that TakeBytes hands over the same bytes and leaves the writer
// empty.
QByteArray Written(const std::function<void(TValueWriter&)>& write)
{
    TValueWriter writer;
    write(writer);
    const QByteArray out = writer.Bytes();
    EXPECT_EQ(writer.Size(), out.size());
    // TakeBytes must come after Bytes, since it empties the writer, as the next check confirms.
    EXPECT_EQ(writer.TakeBytes(), out);
    EXPECT_EQ(writer.Size(), 0);
    return out;
}

// What a scrambled value looks like when some other key scrambled it.
QByteArray ScrambledWith(const QString& text, const std::array<quint8, 8>& key)
{
    // Scrambles the Windows-1252 bytes of the text, decodes them back to characters and writes
    // those as an ordinary text, which gives the stream ReadScrambled must read when it uses the
    // same key.
    return Written(
        [&](TValueWriter& w) { w.WriteText(Win1252::Decode(ScrambleBytes(Win1252::Encode(text), key))); });
}

// Space-separated hex makes a failing byte comparison readable in the test output.
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// --- integers ---

TEST(ValueStreamInteger, UsesTheSmallestTagAndReadsBack)
{
    // Tag 2 carries one byte, tag 3 two and tag 4 four, all little-endian two's complement, and
    // the writer picks the shortest that holds the value: 128 needs tag 3 (80 00) because one
    // signed byte stops at 127, and -129 becomes 7F FF.
    const struct {
        qint32 value;
        QByteArray bytes;
    } cases[] = {
        {0, Bytes({2, 0x00})},
        {-1, Bytes({2, 0xFF})},
        {127, Bytes({2, 0x7F})},
        {-128, Bytes({2, 0x80})},
        {128, Bytes({3, 0x80, 0x00})},
        {-129, Bytes({3, 0x7F, 0xFF})},
        {32767, Bytes({3, 0xFF, 0x7F})},
        {-32768, Bytes({3, 0x00, 0x80})},
        {32768, Bytes({4, 0x00, 0x80, 0x00, 0x00})},
        {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        {std::numeric_limits<qint32>::max(), Bytes({4, 0xFF, 0xFF, 0xFF, 0x7F})},
        {std::numeric_limits<qint32>::min(), Bytes({4, 0x00, 0x00, 0x00, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray out = Written([&](TValueWriter& w) { w.WriteInteger(c.value); });
        EXPECT_EQ(Hex(out), Hex(c.bytes));
        // The reader must consume exactly the bytes written for one value, so Remaining is zero
        // afterwards.
        TValueReader reader(out);
        EXPECT_EQ(reader.ReadInteger(), c.value);
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

// --- texts ---

TEST(ValueStreamText, ChoosesTagByLengthAndCharacters)
{
    // Tag 6 has a one-byte length and holds up to 255 characters, and 256 moves to tag 12 with a
    // four-byte little-endian length (00 01 00 00). A non-ASCII character such as é goes to tag 20
    // even though the code page has a byte for it, and tag 20's length counts the UTF-8 bytes,
    // here 2 for C3 A9.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(), Bytes({6, 0})},
        {QString(255, u'a'), Bytes({6, 0xFF}) + QByteArray(255, 'a')},
        {QString(256, u'a'), Bytes({12, 0x00, 0x01, 0x00, 0x00}) + QByteArray(256, 'a')},
        {QStringLiteral("\u00E9"), Bytes({20, 2, 0, 0, 0, 0xC3, 0xA9})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const QByteArray out = Written([&](TValueWriter& w) { w.WriteText(c.text); });
        EXPECT_EQ(Hex(out), Hex(c.bytes));
        TValueReader reader(out);
        EXPECT_EQ(reader.ReadText(), c.text);
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

TEST(ValueStreamText, TextsRoundTripPlainAndScrambled)
{
    // Covers ASCII, code-page characters, characters outside the code page, a surrogate pair,
    // texts that begin like a UTF-8 mark or a byte order mark, the code page's undefined bytes and
    // a long non-ASCII text. Each is written plain and then scrambled into one stream and read
    // back in that order.
    const QString texts[] = {
        QString(),
        QStringLiteral("Hello, World"),
        QStringLiteral("Caf\u00E9 \u20AC 5 \u2013 \u0152uvre"),  // Windows-1252 beyond ASCII
        QStringLiteral("Dvo\u0159\u00E1k"),
        QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"),
        QStringLiteral("\u6F22\u5B57\u4EEE\u540D"),
        QStringLiteral("smile \U0001F600"),
        QStringLiteral("\u00EF\u00BB\u00BFlooks like a UTF-8 mark"),
        QStringLiteral("\uFEFFstarts with a byte order mark"),
        QStringLiteral("\u0081\u008D\u008F\u0090\u009D"),  // the code page's undefined bytes
        QString(300, u'\u0159'),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray out = Written([&](TValueWriter& w) {
            w.WriteText(text);
            w.WriteScrambled(text);
        });
        TValueReader reader(out);
        EXPECT_EQ(reader.ReadText(), text);
        EXPECT_EQ(reader.ReadScrambled(), text);
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

TEST(ValueStreamText, ReadsWideAndCodePageTexts)
{
    // Tag 18 holds a count of UTF-16 code units followed by that many little-endian units, so the
    // 4 covers D, ř and both halves of the emoji. Tags 6 and 12 are read as Windows-1252 bytes,
    // where the undefined 81 passes through unchanged as U+0081.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {Bytes({18, 4, 0, 0, 0, 'D', 0, 0x59, 0x01, 0x3D, 0xD8, 0x00, 0xDE}),
         QStringLiteral("D\u0159\U0001F600")},
        {Bytes({18, 0, 0, 0, 0}), QString()},
        {Bytes({6, 3, 0x80, 0xE9, 0x9F}), QStringLiteral("\u20AC\u00E9\u0178")},
        {Bytes({12, 2, 0, 0, 0, 0x81, 0x93}), QStringLiteral("\u0081\u201C")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.bytes).toStdString());
        TValueReader reader(c.bytes);
        EXPECT_EQ(reader.ReadText(), c.text);
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

// --- code page ---

TEST(Win1252, AllBytesMapOneToOne)
{
    // Decode must give one character per byte and Encode must invert it for all 256 values,
    // including the undefined ones, which the spot checks below show map to the control character
    // of the same value.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString chars = Win1252::Decode(all);
    ASSERT_EQ(chars.size(), 256);
    EXPECT_TRUE(Win1252::CanEncode(chars));
    EXPECT_EQ(Win1252::Encode(chars), all);

    EXPECT_EQ(chars[0x80], QChar(0x20AC));
    EXPECT_EQ(chars[0x8A], QChar(0x0160));
    EXPECT_EQ(chars[0x99], QChar(0x2122));
    EXPECT_EQ(chars[0x9F], QChar(0x0178));
    EXPECT_EQ(chars[0x9D], QChar(0x009D));
    EXPECT_EQ(chars[0xE9], QChar(0x00E9));
}

TEST(Win1252, CharactersWithoutAByteBecomeQuestionMarks)
{
    // Each character without a byte becomes one question mark, so ř, U+0080 and U+0100 turn into
    // three; TryEncode reports the failure instead.
    const QString text = QStringLiteral("a\u0159\u0080\u0100z");  // U+0080 is no Windows-1252 character
    EXPECT_FALSE(Win1252::CanEncode(text));
    EXPECT_EQ(Win1252::Encode(text), QByteArray("a???z"));
    QByteArray bytes;
    EXPECT_FALSE(Win1252::TryEncode(text, bytes));
    // The expected literal is split so that the hex escape \x80 does not also swallow the
    // following 5, which is a hex digit.
    ASSERT_TRUE(Win1252::TryEncode(QStringLiteral("Caf\u00e9 \u20ac5"), bytes));
    EXPECT_EQ(bytes, QByteArray("Caf\xe9 \x80"
                                "5"));
}

// --- scrambling ---

TEST(ValueStreamScrambled, EveryByteAtEveryKeyPositionRoundTrips)
{
    // Prefixing position copies of x lines the test byte up with each of the eight key bytes in
    // turn, so every byte value meets every key byte.
    for (int b = 0; b < 256; ++b) {
        for (int position = 0; position < 8; ++position) {
            const QString text = QString(position, u'x') + Win1252::Decode(QByteArray(1, char(b)));
            const QByteArray out = Written([&](TValueWriter& w) { w.WriteScrambled(text); });
            TValueReader reader(out);
            ASSERT_EQ(reader.ReadScrambled(), text) << "byte " << b << " at " << position;
        }
    }
}

TEST(ValueStreamScrambled, GoldenBytes)
{
    // The first plain byte meets key[1], the next key[2], and so on.
    ASSERT_EQ(CurrentScrambleKey[1], 0x3C);
    ASSERT_EQ(CurrentScrambleKey[2], 0xE1);
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        // 'A' ^ 3C = 7D stays ASCII: an ordinary short text.
        {QStringLiteral("A"), Bytes({6, 1, 0x7D})},
        // E9 ^ 3C = D5, the character U+00D5, stored as its UTF-8.
        {QStringLiteral("\u00E9"), Bytes({20, 2, 0, 0, 0, 0xC3, 0x95})},
        // BC ^ 3C = 80, the character U+20AC: the code page's character, not U+0080.
        {QStringLiteral("\u00BC"), Bytes({20, 3, 0, 0, 0, 0xE2, 0x82, 0xAC})},
        // Not in the code page: EF BB BF C5 98 ^ 3C E1 58 92 0B = D3 5A E7 57 93.
        {QStringLiteral("\u0158"),
         Bytes({20, 9, 0, 0, 0, 0xC3, 0x93, 0x5A, 0xC3, 0xA7, 0x57, 0xE2, 0x80, 0x9C})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Hex(Written([&](TValueWriter& w) { w.WriteScrambled(c.text); })), Hex(c.bytes));
    }
}

TEST(ValueStreamScrambled, FormatVersionPicksTheKey)
{
    // Versions up to 120 use OldScrambleKey and versions from 121 on use the current key. Each
    // case also reads the data made with the other key and expects a different result, which
    // proves the version really switches keys for this input.
    const QString text = QStringLiteral("Hello, W\u00F6rld");
    const QByteArray old = ScrambledWith(text, OldScrambleKey);
    const QByteArray current = ScrambledWith(text, CurrentScrambleKey);
    const struct {
        int version;
        const QByteArray& data;
    } cases[] = {{100, old}, {120, old}, {121, current}, {130, current}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TValueReader reader(c.data);
        reader.SetFormatVersion(c.version);
        EXPECT_EQ(reader.ReadScrambled(), text);
        // The comparison is between addresses, since data refers to one of the two arrays.
        TValueReader other(&c.data == &old ? current : old);
        other.SetFormatVersion(c.version);
        EXPECT_NE(other.ReadScrambled(), text);
    }
    // A reader whose version was never set reads with the current key.
    EXPECT_EQ(TValueReader(current).ReadScrambled(), text);  // the current key without a version
}

TEST(ValueStreamScrambled, ReadsAWideText)
{
    // Builds a tag 18 stream by hand from the scrambled characters as little-endian UTF-16 units,
    // and ReadScrambled must unscramble them just as it does narrow texts.
    const QString scrambled = Win1252::Decode(ScrambleBytes("Caf\xE9", CurrentScrambleKey));
    QByteArray data = Bytes({18, int(scrambled.size()), 0, 0, 0});
    for (QChar c : scrambled)
        data += Bytes({c.unicode() & 0xFF, c.unicode() >> 8});
    EXPECT_EQ(TValueReader(data).ReadScrambled(), QStringLiteral("Caf\u00E9"));
}

// --- tolerant tags ---

TEST(ValueStreamTags, BooleanReadsAnyTagButNoPayload)
{
    // Tag 9 reads as true and every other tag as false, but only the tag byte is consumed, so the
    // payload after tag 2 stays unread at position 1. The second check relies on this: the list
    // tag 1 reads as false and the integer 2 05 follows intact.
    const struct {
        QByteArray bytes;
        bool value;
    } cases[] = {
        {Bytes({9}), true},  {Bytes({8}), false}, {Bytes({2, 5}), false},
        {Bytes({0}), false}, {Bytes({1}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.bytes).toStdString());
        TValueReader reader(c.bytes);
        EXPECT_EQ(reader.ReadBoolean(), c.value);
        EXPECT_EQ(reader.Position(), 1);
    }
    const QByteArray listThenInteger = Bytes({1, 2, 5});
    TValueReader reader(listThenInteger);
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadInteger(), 5);
}

TEST(ValueStreamTags, FloatAndDateAcceptIntegers)
{
    // The integer tags 2, 3 and 4 and the 64-bit tag 19 all convert to double. For example, 10 27
    // is 0x2710 = 10000, A0 86 01 00 is 100000, and a 1 in byte 5 of tag 19 is 2^40.
    const struct {
        QByteArray bytes;
        double value;
    } cases[] = {
        {Bytes({2, 0xFE}), -2.0},
        {Bytes({3, 0x10, 0x27}), 10000.0},
        {Bytes({4, 0xA0, 0x86, 0x01, 0x00}), 100000.0},
        {Bytes({19, 0, 0, 0, 0, 0, 1, 0, 0}), 1099511627776.0},
        {Bytes({19, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.bytes).toStdString());
        EXPECT_EQ(TValueReader(c.bytes).ReadFloat(), c.value);
        EXPECT_EQ(TValueReader(c.bytes).ReadDate(), c.value);
    }
}

TEST(ValueStreamTags, FloatDateBooleanAndListsReadBack)
{
    const QByteArray out = Written([](TValueWriter& w) {
        w.WriteListBegin();
        w.WriteFloat(12.34);
        w.WriteDate(45000.25);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
        w.WriteListEnd();
    });
    // The list-begin tag sits at offset 0, so the float's tag 5 is at offset 1. Its ten extended
    // bytes fill offsets 2 to 11, which puts the date's tag 17 at 12.
    EXPECT_EQ(out.at(1), 5);
    EXPECT_EQ(out.at(12), 17);
    TValueReader reader(out);
    reader.ReadListBegin();
    EXPECT_FALSE(reader.EndOfList());
    EXPECT_EQ(reader.ReadFloat(), 12.34);
    EXPECT_EQ(reader.ReadDate(), 45000.25);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.EndOfList());
    reader.ReadListEnd();
    // No bytes remain after the list end, so EndOfList throws there while PeekTag reports -1.
    EXPECT_THROW(reader.EndOfList(), EStreamRead);  // a list cannot end at the end of the data
    EXPECT_EQ(reader.PeekTag(), -1);
}

TEST(ValueStreamRaw, UntaggedBytesBetweenValues)
{
    // Raw bytes carry no tag, so the reader has to be given their length. PeekRaw returns them
    // without moving, and Skip steps over them to the next tagged value.
    const QByteArray bitmap = Bytes({'B', 'M', 0, 1, 2, 0xFF});
    const QByteArray out = Written([&](TValueWriter& w) {
        w.WriteBoolean(true);
        w.WriteRaw(bitmap);
        w.WriteInteger(7);
    });
    TValueReader reader(out);
    ASSERT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.PeekRaw(bitmap.size()), bitmap);
    EXPECT_EQ(reader.Position(), 1);
    reader.Skip(bitmap.size());
    EXPECT_EQ(reader.ReadInteger(), 7);
    // SetPosition accepts any offset inside the data, here back to just after the boolean.
    reader.SetPosition(1);
    EXPECT_EQ(reader.Remaining(), out.size() - 1);
}

// --- 80-bit extended ---

TEST(Extended, DoublesRoundTripBitForBit)
{
    // Covers signed zeros, subnormals, the extremes, infinities and NaNs of both signs. Comparing
    // bit patterns catches a lost sign on zero or NaN that == would miss.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             12.34,
                             -98765.4321,
                             1e300,
                             1e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             3 * std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min() / 3,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        SCOPED_TRACE(v);
        const std::array<quint8, 10> extended = DoubleToExtended(v);
        EXPECT_EQ(std::bit_cast<quint64>(ExtendedToDouble(extended.data())), std::bit_cast<quint64>(v));
    }
}

TEST(Extended, GoldenValues)
{
    // The bytes are the 64-bit mantissa with its explicit integer bit, then the 15-bit exponent
    // with the sign on top, all little-endian, so 1.0 has only the top mantissa bit set and
    // exponent 3FFF.
    const std::array<quint8, 10> one = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(DoubleToExtended(1.0), one);

    // -2.5 is the sign with exponent 4000 (2^1) times mantissa A0… (1.25). Exponent 7FFE, and the
    // signed 4400, are too large for a double and give infinity. Exponents 0001 and 0000 are too
    // small and flush to zero.
    const struct {
        std::array<quint8, 10> bytes;
        double value;
    } cases[] = {
        // 0.1 with the extended format's 64 bits rounds to the nearest double.
        {{0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}, 0.1},
        {{0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}, -2.5},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}, std::numeric_limits<double>::infinity()},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC4}, -std::numeric_limits<double>::infinity()},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}, 0.0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x00}, 0.0},  // extended denormal
        {{0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0x40}, 1.0},           // unnormal: no integer bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ExtendedToDouble(c.bytes.data()), c.value);
    }
    // With exponent 7FFF, any mantissa bit below the integer bit means NaN, even the lowest one
    // alone.
    const std::array<quint8, 10> nanLowBitsOnly = {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nanLowBitsOnly.data())));
}

// --- malformed data ---

TEST(ValueStreamMalformed, RaisesReadErrors)
{
    using TRead = std::function<void(TValueReader&)>;
    // Each case is data that one read must reject with EStreamRead: payloads cut short, lengths
    // beyond the data, tags the read does not accept (ReadInteger refuses the 64-bit tag 19), and
    // moves outside the buffer.
    const TRead integer = [](TValueReader& r) { r.ReadInteger(); };
    const TRead text = [](TValueReader& r) { r.ReadText(); };
    const TRead scrambled = [](TValueReader& r) { r.ReadScrambled(); };
    const TRead real = [](TValueReader& r) { r.ReadFloat(); };
    const TRead date = [](TValueReader& r) { r.ReadDate(); };
    const struct {
        const char* name;
        QByteArray bytes;
        TRead read;
    } cases[] = {
        {"empty integer", QByteArray(), integer},
        {"cut tag 2", Bytes({2}), integer},
        {"cut tag 3", Bytes({3, 0}), integer},
        {"cut tag 4", Bytes({4, 0, 0, 0}), integer},
        {"tag 19 as integer", Bytes({19, 0, 0, 0, 0, 0, 0, 0, 0}), integer},
        {"text as integer", Bytes({6, 0}), integer},
        {"cut tag 5", Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}), real},
        {"cut tag 6 length", Bytes({6}), text},
        {"cut tag 6", Bytes({6, 3, 'a', 'b'}), text},
        {"cut tag 12 length", Bytes({12, 0, 0}), text},
        {"cut tag 12", Bytes({12, 5, 0, 0, 0, 'a'}), text},
        {"cut tag 17", Bytes({17, 0, 0, 0, 0, 0, 0, 0}), date},
        {"cut tag 18", Bytes({18, 1, 0, 0, 0, 'a'}), text},
        {"cut tag 19", Bytes({19, 0, 0, 0, 0, 0, 0, 0}), date},
        {"cut tag 20", Bytes({20, 3, 0, 0, 0, 'a'}), scrambled},
        {"tag 12 length 0x7FFFFFF0", Bytes({12, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}), text},
        {"tag 20 length 0xFFFFFFFF", Bytes({20, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), scrambled},
        // 2 x 0x80000001 wraps to 2 in 32 bits, and two bytes follow.
        {"tag 18 count 0x80000001", Bytes({18, 0x01, 0, 0, 0x80, 'a', 0}), text},
        {"unknown tag as integer", Bytes({7}), integer},
        {"unknown tag as text", Bytes({7}), text},
        {"unknown tag as float", Bytes({21}), real},
        {"unknown tag as date", Bytes({10}), date},
        {"integer as text", Bytes({2, 1}), scrambled},
        {"boolean at end", QByteArray(), [](TValueReader& r) { r.ReadBoolean(); }},
        {"list begin", Bytes({0}), [](TValueReader& r) { r.ReadListBegin(); }},
        {"list end", Bytes({1}), [](TValueReader& r) { r.ReadListEnd(); }},
        {"skip too far", Bytes({1, 2}), [](TValueReader& r) { r.Skip(3); }},
        {"peek too far", Bytes({1, 2}), [](TValueReader& r) { r.PeekRaw(3); }},
        {"position before start", Bytes({1}), [](TValueReader& r) { r.SetPosition(-1); }},
        {"position after end", Bytes({1}), [](TValueReader& r) { r.SetPosition(2); }},
    };
    for (const auto& c : cases) {
        // Every case gets a fresh reader at position 0, so no case depends on another.
        TValueReader reader(c.bytes);
        EXPECT_THROW(c.read(reader), EStreamRead) << c.name;
    }
}

}  // namespace
