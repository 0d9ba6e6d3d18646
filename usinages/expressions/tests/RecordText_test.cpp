/*
 * Pins the escaping of record texts. A text with no quote, no line end and no leading \x1B mark
 * passes through both functions unchanged, backslashes included. Other texts get the mark in front
 * and three-digit decimal escapes, and decoding gives the original back.
 */
#include "expressions/RecordText.h"

#include <gtest/gtest.h>

TEST(RecordText, OrdinaryTextsAreWrittenAndReadAsTheyAre)
{
    const char* texts[] = {"", "Fraise Boule P3 alu D6.000", "C:\\data\\034\\tools.tls", "a\\b",
                           "\x01\x02 kept", "caf\xE9 \x80"};
    for (const char* t : texts) {
        EXPECT_EQ(Record_EncodeText(t), t);
        EXPECT_EQ(Record_DecodeText(t), t);
    }
}

TEST(RecordText, BreakingTextsRoundTripWithoutQuotesOrLineEnds)
{
    const char* texts[] = {"Foret 1/2\" long", "ligne 1\r\nligne 2", "\"", "\n", "\x1B starts with the mark",
                           "C:\\x\\\"y\"\\013", "\\034 literal then \""};
    for (const char* t : texts) {
        const CString enc = Record_EncodeText(t);
        EXPECT_EQ(enc[0], '\x1B') << t;
        EXPECT_EQ(enc.Find('"'), -1) << t;
        EXPECT_EQ(enc.Find('\r'), -1) << t;
        EXPECT_EQ(enc.Find('\n'), -1) << t;
        EXPECT_EQ(Record_DecodeText(enc), t) << t;
    }
    EXPECT_EQ(Record_EncodeText("a\"b"), "\x1B" "a\\034b");
    // \013 is the carriage return and \010 the line feed; an escape stops after three digits, so
    // the final 2 stays text.
    EXPECT_EQ(Record_EncodeText("1\r\n2"), "\x1B" "1\\013\\0102");
}

TEST(RecordText, MalformedEscapesInMarkedValuesStayLiteral)
{
    EXPECT_EQ(Record_DecodeText("\x1B" "a\\9"), "a\\9");
    EXPECT_EQ(Record_DecodeText("\x1B" "a\\999b"), "a\\999b");
    EXPECT_EQ(Record_DecodeText("\x1B" "\\"), "\\");
    EXPECT_EQ(Record_DecodeText("\x1B"), "");
}
