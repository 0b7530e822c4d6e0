/*
 * Tests the serial-number texts. SerialText takes the value modulo 2^32 as unsigned and pads it to
 * eight digits, so -1 gives 4294967295 and 2^32+5 gives 00000005. SerialObjectText pads to a width
 * limited to ten digits, while SerialObjectDigits reads that width from content text.
 */
#include "render/formats/SerialText.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialText, EightDigitsOfAnUnsigned32BitNumber)
{
    EXPECT_EQ(render::SerialText(1234), "00001234");
    EXPECT_EQ(render::SerialText(1), "00000001");
    EXPECT_EQ(render::SerialText(0), "00000000");
    EXPECT_EQ(render::SerialText(99999999), "99999999");
    EXPECT_EQ(render::SerialText(123456789), "123456789");
    EXPECT_EQ(render::SerialText(-1), "4294967295");
    EXPECT_EQ(render::SerialText(4294967296LL + 5), "00000005");
}

// The prefix is printed as a signed number in front of the eight-digit serial, so -3 and 1 give
// "-300000001".
TEST(SerialText, PrefixedSerial)
{
    EXPECT_EQ(render::PrefixedSerialText(7, 1234), "700001234");
    EXPECT_EQ(render::PrefixedSerialText(0, 1234), "000001234");
    EXPECT_EQ(render::PrefixedSerialText(-3, 1), "-300000001");
    EXPECT_EQ(render::PrefixedSerialText(12, -1), "124294967295");
}

// Padding never cuts digits, and the sign counts toward the width, so -1 at 8 gives "-0000001". A
// width of zero or below means no padding.
TEST(SerialObjectText, PaddedToTheObjectsDigitsAndNeverCut)
{
    struct Case {
        long long serial;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {1234, 6, "001234"},     {1234, 8, "00001234"},        {1234, 10, "0000001234"},
        {1234, 1, "1234"},       {1234, 3, "1234"},            {12345678901LL, 10, "12345678901"},
        {-1, 8, "-0000001"},     {1234, 0, "1234"},            {1234, -5, "1234"},
        {1234, 99, "0000001234"}, // more than 10 digits are not padded further
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::SerialObjectText(c.serial, c.digits), c.text) << c.serial << " " << c.digits;
}

// A leading number, even after a blank or before other characters, sets the digits, capped at 10.
// Empty text, zero, a negative value or no number gives 8.
TEST(SerialObjectDigits, FromContent)
{
    struct Case {
        const char* content;
        int digits;
    };
    const Case cases[] = {
        {"", 8},  {"0", 8},   {"-3", 8},  {"abc", 8}, {"1", 1},   {"6", 6},
        {"10", 10}, {"11", 10}, {"12", 10}, {" 7", 7}, {"7x", 7}, {"99999999999999999999", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::SerialObjectDigits(c.content), c.digits) << c.content;
}

// A width of zero or below, or one not longer than the text, returns the text unchanged.
TEST(ZeroPadded, ZerosInFrontUpToWidth)
{
    EXPECT_EQ(render::ZeroPadded("1234", 8), "00001234");
    EXPECT_EQ(render::ZeroPadded("", 3), "000");
    EXPECT_EQ(render::ZeroPadded("123456", 4), "123456");
    EXPECT_EQ(render::ZeroPadded("12", 2), "12");
    EXPECT_EQ(render::ZeroPadded("12", 0), "12");
    EXPECT_EQ(render::ZeroPadded("12", -4), "12");
}

} // namespace
