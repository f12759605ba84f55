/*
 * Feeds hand-built multipart streams to MjpegParser and compares the parts it hands on, the parts
 * it drops and the faults it reports with tables of expected results. String helpers assemble the
 * streams, and a fresh parser takes a body in pieces, with the piece size as a test parameter in
 * the two large tables. Time is passed in as an argument, so the patience rules are checked
 * without waiting. The last tests call RecogniseStream and StreamBoundaryOf, which decide from the
 * content type and first bytes whether there is a stream at all and which boundary it declares.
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

// Builds one part: boundary line, headers, blank line, body, line end. The caller passes the
// boundary line with its dashes, because some cases need it to differ from the declared boundary.
// For kA the length header reads 13: nine letters and the four mark bytes.
std::string Part(
    const std::string& boundaryLine, const std::string& body, bool withLength, const char* eol = "\r\n")
{
    std::string out = boundaryLine + eol + "Content-Type: image/jpeg" + eol;
    if (withLength)
        out += "Content-Length: " + std::to_string(body.size()) + eol;
    // The first line end closes the headers with a blank line. The last one stands outside
    // Content-Length and must not show up in the part handed on.
    return out + eol + body + eol;
}

// A part as VLC's muxer writes it: the line end before the boundary, not after the picture.
std::string Vlc(const std::string& body)
{
    // Two of these joined have a single CR LF between picture and boundary, and nothing follows
    // the last picture, so its length alone has to complete it.
    return "\r\n--7b3cc56e5f51db803f790dad720ed50a\r\nContent-Type: image/jpeg\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One stream and what must come out of it: the parts in order, and how many were discarded. Rows
// that lose nothing leave out the last field.
struct StreamCase {
    const char* name;
    std::string declared; ///< the Content-Type's boundary parameter
    std::string body;
    std::vector<std::string> parts;
    std::size_t dropped = 0;
};

const std::string kA = Jpeg("frame one");
// Both inner lines begin with the boundary text right after a line end but go on with other
// characters, so a parser that matched just the start of the line would cut this picture in two.
const std::string kB = Jpeg("frame two\r\n--frame inside\n--frameX");
const std::string kC = Jpeg(std::string(300, 'c'));
// 5004 bytes, over the cap of 4096 the tests give the parser; kC with 304 bytes stays well below
// it.
const std::string kBig = Jpeg(std::string(5000, 'b'));

std::vector<StreamCase> Cases()
{
    // A part without a length is complete only once the next boundary is seen, and this test does
    // not call End(), so such rows finish with one more boundary line. Where a length is given,
    // the part may be the last thing in the body. An oversized part counts as dropped and must not
    // harm its neighbour: kBig followed by kA gives {kA} and a count of 1. A length of 0 still
    // hands on an empty part.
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
        {"VLC: CR LF before each boundary, lengths, the boundary learnt", "", Vlc(kA) + Vlc(kC), {kA, kC}},
        {"white space before the first boundary", "frame", " \t\r\n\r\n" + Part("--frame", kA, true), {kA}},
    };
}

// The parameter is the number of bytes given to one Feed call.
class MjpegParserTest : public ::testing::TestWithParam<std::size_t> { };

// Every case fed whole, byte by byte and in pieces of 7, so that no split of a boundary, a
// line end or a header across pieces changes what comes out.
TEST_P(MjpegParserTest, EveryDeviationGivesThePartsAlone)
{
    const std::size_t piece = GetParam();
    for (const StreamCase& c : Cases()) {
        // Results and parser are made anew for each row, so a row cannot inherit a half-read part
        // from the one before.
        std::vector<std::string> parts;
        std::size_t begun = 0;
        MjpegParser parser(
            c.declared, 4096, [&] { ++begun; },
            [&](std::vector<std::uint8_t>& part) { parts.emplace_back(part.begin(), part.end()); });
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.body.data());
        // The last piece is cut to what remains: 20 bytes in pieces of 7 go in as 7, 7 and 6.
        for (std::size_t at = 0; at < c.body.size(); at += piece)
            parser.Feed(data + at, std::min(piece, c.body.size() - at));
        EXPECT_EQ(parts, c.parts) << c.name << " (pieces of " << piece << ")";
        EXPECT_EQ(parser.Dropped(), c.dropped) << c.name;
        // A lower bound, because a part may begin and never be handed on, for instance after a
        // trailing boundary. The row with one picture and one dropped part needs at least 2.
        EXPECT_GE(begun, c.parts.size() + c.dropped) << c.name;
    }
}

// The largest size, 1048576 bytes, exceeds the longest body in the tables, so there the whole
// stream arrives in a single call.
INSTANTIATE_TEST_SUITE_P(
    Pieces, MjpegParserTest, ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20));

using Clock = MjpegParser::Clock;
using namespace std::chrono_literals;

// Gives all pieces the same arrival time, so splitting the bytes does not move the moment from
// which patience is counted.
void FeedIn(MjpegParser& parser, const std::string& bytes, Clock::time_point at, std::size_t piece)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); i += piece)
        parser.Feed(data + i, std::min(piece, bytes.size() - i), at);
}

// A stream with the verdict expected before and after the patience runs out. The two are equal
// where the stream is good or its bytes alone prove the fault.
struct FaultCase {
    const char* name;
    std::string declared;
    std::string body;
    StreamFault atOnce;        ///< right after the bytes came
    StreamFault afterPatience; ///< the same bytes, looked at kPatience later
};

// An end mark is followed directly by the next start mark, with no line end between. The 634 bytes
// stay under the cap, so size cannot be the reason for the verdict.
std::string JpegsBackToBack()
{
    return kA + kC + kA + kC;
}

std::vector<FaultCase> FaultCases()
{
    // With 3002 picture bytes and no end mark this stays under the cap of 4096, so time alone can
    // reveal the fault.
    const std::string endless
        = "--frame\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8" + std::string(3000, 'x');
    // Several rows differ in just one respect. A short page without a boundary has to wait for the
    // patience, while 70 KiB of it is enough to decide at once. An oversized part after a boundary
    // is PartTooLarge, but the same amount of data with no boundary ever seen is NoBoundary. The
    // 10 GB claim is judged from its header, with four body bytes present, and its number does not
    // fit in 32 bits. HTML parts alone become NotPictures, yet one picture after them keeps the
    // verdict at None.
    return {
        {"a good stream", "frame", Part("--frame", kA, true) + Part("--frame", kC, true), StreamFault::None,
            StreamFault::None},
        {"a slow stream between parts with lengths", "frame", Part("--frame", kA, true), StreamFault::None,
            StreamFault::None},
        {"a slow stream waiting after its boundary", "frame", Part("--frame", kA, false) + "--frame\r\n",
            StreamFault::None, StreamFault::None},
        {"a slow stream whose whole picture waits for the boundary that ends it", "frame",
            Part("--frame", kA, false), StreamFault::None, StreamFault::None},
        {"another boundary than the declared one, with lengths", "frame",
            Part("--other", kA, true) + Part("--other", kC, true), StreamFault::WrongBoundary,
            StreamFault::WrongBoundary},
        {"another boundary than the declared one, without lengths", "frame", Part("--other", kA, false),
            StreamFault::WrongBoundary, StreamFault::WrongBoundary},
        {"HTML parts", "frame",
            Part("--frame", "<html>busy</html>", true) + Part("--frame", "<p>x</p>", false),
            StreamFault::None, StreamFault::NotPictures},
        {"a part that never ends", "frame", endless, StreamFault::None, StreamFault::PartNeverEnds},
        {"a part whose length never comes", "frame",
            "--frame\r\nContent-Length: 3000\r\n\r\n\xFF\xD8" + std::string(100, 'x'), StreamFault::None,
            StreamFault::PartNeverEnds},
        {"a part's headers that never end", "frame", "--frame\r\nContent-Type: image/jpeg\r\n",
            StreamFault::None, StreamFault::PartNeverEnds},
        {"no boundary at all: pictures back to back, none declared", "", JpegsBackToBack(), StreamFault::None,
            StreamFault::NoBoundary},
        {"no boundary at all: pictures back to back, one declared", "frame", JpegsBackToBack(),
            StreamFault::None, StreamFault::NoBoundary},
        {"no boundary at all: a page", "frame", "<html>\r\n<body>busy</body>\r\n", StreamFault::None,
            StreamFault::NoBoundary},
        {"no boundary at all: a long page", "frame", std::string(70 * 1024, 'p'), StreamFault::NoBoundary,
            StreamFault::NoBoundary},
        {"an endless header line", "frame", "--frame\r\nX-Junk: " + std::string(20000, 'a'),
            StreamFault::EndlessHeaderLine, StreamFault::EndlessHeaderLine},
        {"a part claiming 10 GB", "frame",
            "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: 10737418240\r\n\r\n\xFF\xD8xx",
            StreamFault::PartTooLarge, StreamFault::PartTooLarge},
        {"a part over the cap without a length", "frame", Part("--frame", kBig, false) + "--frame\r\n",
            StreamFault::PartTooLarge, StreamFault::PartTooLarge},
        {"a part over the cap, no boundary ever", "frame", "\xFF\xD8" + std::string(5000, 'b'),
            StreamFault::NoBoundary, StreamFault::NoBoundary},
        {"pictures between HTML parts", "frame",
            Part("--frame", "<html>busy</html>", true) + Part("--frame", kA, true), StreamFault::None,
            StreamFault::None},
        {"what follows the closing boundary", "frame", Part("--frame", kA, true) + "--frame--\r\n<html>",
            StreamFault::None, StreamFault::None},
    };
}

class StreamFaultTest : public ::testing::TestWithParam<std::size_t> { };

// Each broken form says why at once where its bytes show it, otherwise after the patience; the
// pieces never change the verdict.
TEST_P(StreamFaultTest, EachBrokenFormGivesItsReason)
{
    // A made-up moment, distinct from a default time point, so the result does not depend on when
    // the test runs.
    const Clock::time_point start = Clock::time_point() + 1000s;
    for (const FaultCase& c : FaultCases()) {
        // No callbacks are given although some rows contain complete parts, so the parser has to
        // work without them.
        MjpegParser parser(c.declared, 4096, {}, {});
        FeedIn(parser, c.body, start, GetParam());
        EXPECT_EQ(parser.Fault(start), c.atOnce) << c.name << " (pieces of " << GetParam() << ")";
        // One millisecond short of the patience the verdict must not have changed; at exactly
        // kPatience it must. Asking repeatedly also must not alter the answer.
        EXPECT_EQ(parser.Fault(start + MjpegParser::kPatience - 1ms), c.atOnce) << c.name;
        EXPECT_EQ(parser.Fault(start + MjpegParser::kPatience), c.afterPatience) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, StreamFaultTest, ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{1} << 20));

// The patience counts from when the stream stopped resting: a slow camera's next part, begun long
// after the last picture, is not broken; HTML parts count from the last picture.
TEST(StreamFaultTest, ThePatienceCountsFromTheLastRestOrPicture)
{
    const Clock::time_point t = Clock::time_point() + 1000s;
    MjpegParser slow("frame", 4096, {}, {});
    FeedIn(slow, Part("--frame", kA, true), t, 7);
    const std::string next = Part("--frame", kC, true);
    // The first 40 bytes end inside the name of the Content-Length header: 9 for the boundary
    // line, 26 for the type line and 5 more. The part has begun, but its length is still unknown.
    FeedIn(slow, next.substr(0, 40), t + 20s, 7);
    EXPECT_EQ(slow.Fault(t + 21s), StreamFault::None);
    // Eight seconds after the part began it counts as stuck, while the pages below are still
    // accepted seven seconds after their last picture. Together these checks need kPatience to be
    // above 7 s and at most 8 s.
    EXPECT_EQ(slow.Fault(t + 28s), StreamFault::PartNeverEnds) << "that part then never ended";
    // The rest arrives at 27 s, before the moment just asked about. The fault reported for 28 s
    // must therefore not stick, and the completed part puts the stream at rest again.
    FeedIn(slow, next.substr(40), t + 27s, 7);
    EXPECT_EQ(slow.Fault(t + 40s), StreamFault::None) << "it ended in time";

    MjpegParser pages("frame", 4096, {}, {});
    FeedIn(pages, Part("--frame", kA, true), t, 7);
    // Complete HTML parts arrive at 2, 4, 6, 8 and 10 s. If they restarted the count, the check at
    // 10 s would find no fault.
    for (int i = 1; i <= 5; ++i)
        FeedIn(pages, Part("--frame", "<html>busy</html>", true), t + std::chrono::seconds(2 * i), 7);
    EXPECT_EQ(pages.Fault(t + 7s), StreamFault::None);
    EXPECT_EQ(pages.Fault(t + 10s), StreamFault::NotPictures);
}

// The stream's end hands on a last part without a length only when its picture came whole.
TEST(MjpegParserEndTest, TheLastPartWithoutItsBoundaryOnlyWhenWhole)
{
    // Loses the last byte, so the end mark is incomplete and the picture is recognisably not
    // whole.
    const std::string cut = kC.substr(0, kC.size() - 1);
    // The first row also shows that the line end after the picture is left out of the part. In the
    // row with a length of 400 the 13 bytes are a whole picture, but the unmet length decides and
    // nothing is handed on.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> parts;
    } cases[] = {
        {"whole, no length", Part("--frame", kA, false), {kA}},
        {"whole, no length, nothing after it", "--frame\r\n\r\n" + kA, {kA}},
        {"cut short", "--frame\r\n\r\n" + cut, {}},
        {"its length not all there", "--frame\r\nContent-Length: 400\r\n\r\n" + kA, {}},
        {"after a whole one", Part("--frame", kA, true) + "--frame\r\n\r\n" + cut, {kA}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> parts;
        MjpegParser parser("frame", 4096, {},
            [&](std::vector<std::uint8_t>& part) { parts.emplace_back(part.begin(), part.end()); });
        FeedIn(parser, c.body, Clock::now(), 7);
        // Has to follow the last Feed, since it tells the parser that no boundary will come for
        // the part still open.
        parser.End();
        EXPECT_EQ(parts, c.parts) << c.name;
    }
}

// A content type with the first body bytes, and the kind and boundary expected from them.
struct RecognitionCase {
    const char* contentType;
    std::string first;
    StreamRecognition::Kind kind;
    std::string boundary;
};

TEST(RecogniseStreamTest, ByTheDeclaredTypeOrElseTheFirstLine)
{
    using Kind = StreamRecognition::Kind;
    // Undecided means the bytes so far could still grow into a boundary line, as with a lone dash
    // or a line not yet ended. That waiting is bounded: kStreamSniffMax blanks give Single, one
    // fewer stays Undecided, and 300 letters without a line end are refused too. A boundary line
    // outweighs a declared image/jpeg. A boundary seen only in the bytes is not reported, so the
    // field stays empty and the parser learns it from the first line.
    const std::vector<RecognitionCase> cases = {
        {"multipart/x-mixed-replace; boundary=frame", "", Kind::Stream, "frame"},
        {"multipart/x-mixed-replace", "\xFF\xD8", Kind::Stream, ""},
        {"application/octet-stream", "\r\n--7b3cc56e\r\nContent-Type: image/jpeg\r\n", Kind::Stream, ""},
        {"application/octet-stream", "\r\n", Kind::Undecided, ""},
        {"application/octet-stream", "\r\n-", Kind::Undecided, ""},
        {"", "--fra", Kind::Undecided, ""},
        {"", " \t\r\n\r\n--my frame \r\n", Kind::Stream, ""},
        {"image/jpeg", "--frame\r\n", Kind::Stream, ""},
        {"image/jpeg", "\xFF\xD8\xFF\xE0", Kind::Single, ""},
        {"text/html", "<html>--frame\r\n", Kind::Single, ""},
        {"", "-x", Kind::Single, ""},
        {"", "--\r\n", Kind::Single, ""},
        {"", "--a\x01b\r\n", Kind::Single, ""},
        {"", "--" + std::string(300, 'a'), Kind::Single, ""},
        {"", std::string(kStreamSniffMax, ' '), Kind::Single, ""},
        {"", std::string(kStreamSniffMax - 1, ' '), Kind::Undecided, ""},
        {"", "", Kind::Undecided, ""},
    };
    for (const RecognitionCase& c : cases) {
        const StreamRecognition got = RecogniseStream(c.contentType, c.first);
        // Shortens the bytes in the message, as some rows hold hundreds of them.
        EXPECT_EQ(got.kind, c.kind) << c.contentType << " / " << c.first.substr(0, 40);
        EXPECT_EQ(got.boundary, c.boundary) << c.contentType << " / " << c.first.substr(0, 40);
    }
}

TEST(StreamBoundaryTest, ReadsTheParameterQuotedOrNotAndOnlyForStreams)
{
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace; boundary=frame"), "frame");
    // The type matches in any letter case and the quotes are removed, but dashes and inner spaces
    // belong to the boundary and stay.
    EXPECT_EQ(StreamBoundaryOf("Multipart/X-Mixed-Replace;boundary=\"--my frame\""), "--my frame");
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace; charset=x; BOUNDARY = ab"), "ab");
    // An empty string says it is a stream that names no boundary; the missing value below says it
    // is not such a stream. Callers must keep the two apart.
    EXPECT_EQ(StreamBoundaryOf("multipart/x-mixed-replace"), "");
    EXPECT_FALSE(StreamBoundaryOf("image/jpeg").has_value());
    EXPECT_FALSE(StreamBoundaryOf("").has_value());
    // A boundary parameter does not make a stream by itself; the type has to be x-mixed-replace.
    EXPECT_FALSE(StreamBoundaryOf("multipart/mixed; boundary=x").has_value());
}

} // namespace
} // namespace tovi
