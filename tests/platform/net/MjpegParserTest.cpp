/*
 * Feeds multipart camera streams to MjpegParser and checks that the parts come out byte for byte,
 * whatever the sender's deviations and however the stream is split. Cases builds the streams from
 * Jpeg and Part, and the parameterised test runs the whole table once per piece size, with a new
 * parser for each case. The parser reports through two callbacks, one when a part begins and one
 * with the finished part, while parts over its cap show up only in Dropped. A separate test covers
 * StreamBoundaryOf, which takes the boundary from a Content-Type value.
 */
#include "platform/net/MjpegParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Picture-like bytes: a JPEG's start and end marks around text.
std::string Jpeg(const std::string& inside)
{
    return "\xFF\xD8" + inside + "\xFF\xD9";
}

// Builds one part: boundary line, headers, an empty line, the body and a closing line end. That
// last line end belongs to the framing, so Content-Length leaves it out: for kA, 9 characters
// between two 2-byte marks, it says 13.
std::string Part(
    const std::string& boundaryLine, const std::string& body, bool withLength, const char* eol = "\r\n")
{
    std::string out = boundaryLine + eol + "Content-Type: image/jpeg" + eol;
    if (withLength)
        out += "Content-Length: " + std::to_string(body.size()) + eol;
    return out + eol + body + eol;
}

// One stream and what must come out of it. parts lists the delivered parts in order; those over
// the cap are left out there and counted in dropped.
struct StreamCase {
    const char* name;
    std::string declared; ///< the Content-Type's boundary parameter
    std::string body;
    std::vector<std::string> parts;
    std::size_t dropped = 0;
};

const std::string kA = Jpeg("frame one");
// Both lookalikes stand at the start of a line and still belong to the picture, because the line
// goes on after the boundary, once with " inside" and once with "X". Trailing whitespace alone
// would make it a real boundary.
const std::string kB = Jpeg("frame two\r\n--frame inside\n--frameX");
const std::string kC = Jpeg(std::string(300, 'c'));
// 5004 bytes with the marks, above the cap of 4096 that the test sets; kC, at 304, stays below it.
const std::string kBig = Jpeg(std::string(5000, 'b'));

std::vector<StreamCase> Cases()
{
    // A part without a length is finished by the next boundary, so those streams end with one more
    // boundary line. A part with a length is complete as soon as its bytes are in, which is why
    // the quoted-boundary case can stop without one. A boundary declared as "--frame" must match
    // both "--frame" and "----frame" lines, since senders differ on whether the dashes are part of
    // the name.
    return {
        {"standard, with lengths", "frame",
            Part("--frame", kA, true) + Part("--frame", kC, true) + "--frame--\r\n", {kA, kC}},
        {"without lengths: the next boundary ends a part", "frame",
            Part("--frame", kA, false) + Part("--frame", kC, false) + "--frame\r\n", {kA, kC}},
        {"boundary declared with its dashes", "--frame",
            Part("--frame", kA, false) + Part("--frame", kC, true) + "--frame\r\n", {kA, kC}},
        {"declared with dashes, lines with two more", "--frame",
            Part("----frame", kA, false) + "----frame\r\n", {kA}},
        {"boundary quoted in the header (unquoted by StreamBoundaryOf)", "frame", Part("--frame", kA, true),
            {kA}},
        {"boundary not declared: the first line tells it", "",
            Part("--myb", kA, false) + Part("--myb", kC, false) + "--myb\r\n", {kA, kC}},
        {"no boundary before the first part", "frame",
            "Content-Type: image/jpeg\r\n\r\n" + kA + "\r\n" + Part("--frame", kC, false) + "--frame\r\n",
            {kA, kC}},
        {"no boundary and no headers before the first part", "frame",
            kA + "\r\n--frame\r\n\r\n" + kC + "\r\n--frame\r\n", {kA, kC}},
        {"bare LF", "frame", Part("--frame", kA, false, "\n") + Part("--frame", kC, true, "\n") + "--frame\n",
            {kA, kC}},
        {"blank lines between parts", "frame",
            Part("--frame", kA, true) + "\r\n\r\n\n" + Part("--frame", kC, true) + "\r\n\r\n--frame\r\n",
            {kA, kC}},
        {"a part without headers", "frame",
            "--frame\r\n" + kA + "\r\n--frame\r\n\r\n" + kC + "\r\n--frame\r\n", {kA, kC}},
        {"boundary text inside the picture counts only at a line start", "frame",
            Part("--frame", kB, false) + Part("--frame", kA, false) + "--frame\r\n", {kB, kA}},
        {"a length that is trusted over a boundary inside the picture", "frame",
            Part("--frame", Jpeg("x\r\n--frame\r\ny"), true) + "--frame\r\n", {Jpeg("x\r\n--frame\r\ny")}},
        {"a part that is not a picture is handed on like any other", "frame",
            Part("--frame", "<html>busy</html>", false) + Part("--frame", kA, false) + "--frame\r\n",
            {"<html>busy</html>", kA}},
        {"a part over the cap with a length is dropped", "frame",
            Part("--frame", kBig, true) + Part("--frame", kA, true) + "--frame\r\n", {kA}, 1},
        {"a part over the cap without a length is dropped, then the next boundary found", "frame",
            Part("--frame", kBig, false) + Part("--frame", kA, false) + "--frame\r\n", {kA}, 1},
        {"whitespace after the boundary", "frame", "--frame  \r\n\r\n" + kA + "\r\n--frame \r\n", {kA}},
        {"what follows the closing boundary is ignored", "frame",
            Part("--frame", kA, true) + "--frame--\r\n" + Part("--frame", kC, true), {kA}},
        {"an empty part", "frame", "--frame\r\nContent-Length: 0\r\n\r\n\r\n" + Part("--frame", kA, true),
            {"", kA}},
    };
}

class MjpegParserTest : public ::testing::TestWithParam<std::size_t> { };

// Every case fed whole, byte by byte and in pieces of 7, so that no split of a boundary, a
// line end or a header across pieces changes what comes out.
TEST_P(MjpegParserTest, EveryDeviationGivesThePartsAlone)
{
    const std::size_t piece = GetParam();
    for (const StreamCase& c : Cases()) {
        std::vector<std::string> parts;
        std::size_t begun = 0;
        // The cap of 4096 lies between kC and kBig. Each part is copied inside the callback, so
        // the test does not depend on the vector afterwards.
        MjpegParser parser(
            c.declared, 4096, [&] { ++begun; },
            [&](std::vector<std::uint8_t>& part) { parts.emplace_back(part.begin(), part.end()); });
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.body.data());
        // The last piece is cut to what is left: 20 bytes in pieces of 7 go in as 7, 7 and 6.
        for (std::size_t at = 0; at < c.body.size(); at += piece)
            parser.Feed(data + at, std::min(piece, c.body.size() - at));
        EXPECT_EQ(parts, c.parts) << c.name << " (pieces of " << piece << ")";
        EXPECT_EQ(parser.Dropped(), c.dropped) << c.name;
        // A lower bound, because the boundary line that ends a stream may open one more part that
        // is not completed. Dropped parts count as begun too.
        EXPECT_GE(begun, c.parts.size() + c.dropped) << c.name;
    }
}

// The largest size, 1,048,576, is longer than any stream in the table, so it feeds each one in a
// single call.
INSTANTIATE_TEST_SUITE_P(
    Pieces, MjpegParserTest, ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20));

// Two kinds of "nothing" are kept apart: an empty string is a stream that declares no boundary,
// which the parser then learns from the first line, while no value means that the type is not such
// a stream. multipart/mixed gives no value even with a boundary. Type and parameter names match in
// any case, and dashes inside quotes are kept.
TEST(StreamBoundaryTest, ReadsTheParameterQuotedOrNotAndOnlyForStreams)
{
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace; boundary=frame"), "frame");
    EXPECT_EQ(StreamBoundaryOf("Multipart/X-Mixed-Replace;boundary=\"--my frame\""), "--my frame");
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace; charset=x; BOUNDARY = ab"), "ab");
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace"), "");
    EXPECT_FALSE(StreamBoundaryOf("image/jpeg").has_value());
    EXPECT_FALSE(StreamBoundaryOf("").has_value());
    EXPECT_FALSE(StreamBoundaryOf("multipart/mixed; boundary=x").has_value());
}

} // namespace
} // namespace tovi
