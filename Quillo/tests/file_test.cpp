// The .qilo file: its exact bytes, a round trip of every kind byte for byte, the skipped
// and plain lines, the locale, and damaged files refused with the sketch kept.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/tempheap.h"
#include "Quillo/undoredo.h"
#include "base/msgbox.h"

namespace {

// The eight signature bytes are followed by 13 of text, 21 in all, and the same on each call, so
// that two writes of one sketch can be compared whole. The signature itself holds a line feed, so
// a reader has to find the picture's end by its stored length and not by a line end.
struct FixedPicture : SketchPictureSource {
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "fixed picture";
    std::string PreviewPng() override { return png; }
};

// The code under test works on process-wide state: SK, the remembered partition, the picture
// source and the message box handler. The constructor points these at this object's members and
// the destructor takes them back, so two of these must not be alive together, and one must stay at
// its address while it lives.
struct FileSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    FixedPicture picture;
    std::vector<std::string> boxes;
    FileSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        // The partition lies outside the model, so the memset does not reach it, and subsets left
        // by an earlier test would be written into this one's file.
        rememberedPartition->count = 0;
        preRebuildParams.count = 0;
        SketchRebuildParams();
        AddLayer(1, "Layer00000001", 1);
        SetSketchPictureSource(&picture);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.emplace_back(static_cast<const char*>(r.text));
            return IDOK;
        });
    }
    ~FileSketch()
    {
        // The handler holds this object's address and the picture source points at a member, so
        // both have to go before the members do.
        SetMessageBoxHandler({});
        SetSketchPictureSource(nullptr);
        rememberedPartition->count = 0;
        SK = nullptr;
        TempHeapReset();
    }
    // Appends at layerCount without checking the id, the room in the table or the length of the
    // name: those are for the caller to keep.
    void AddLayer(hLayer id, const char* name, int shown)
    {
        SketchLayer& l = model->layers[model->layerCount++];
        l.id = id;
        std::strcpy(l.name, name);
        l.shown = shown;
    }
    std::string Bytes(bool preview = true)
    {
        std::string out;
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value; after a failure the caller gets whatever was written so far.
        EXPECT_TRUE(SketchWriteBytes(out, preview, kSketchPassPhrase));
        return out;
    }
    // The path is just a name here, as the content comes from the string. The damaged-file test
    // looks for it in the error text.
    bool Read(const std::string& bytes, std::string* error = nullptr)
    {
        return SketchReadBytes(bytes, "/tmp/sketch/essai.qilo", kSketchPassPhrase, error);
    }
};

// Records and plain lines of a file after its preview block, deciphered.
std::vector<std::string> Lines(const std::string& bytes, size_t from)
{
    std::vector<std::string> out;
    // One cipher serves a whole file here while Record makes a new one for each record. The tests
    // rely on both giving the same result, so that a record can be put before or after a finished
    // file.
    SketchCipher c(kSketchPassPhrase);
    size_t i = from;
    while (i + 4 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        const uint32_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        // A length below 1024 starts an enciphered record; a greater number is really the first
        // four characters of a plain line. Four blanks, for instance, read as 0x20202020, or
        // 538976288, and the line is then taken up to and including its line feed.
        if (n >= 1024) {
            const size_t end = bytes.find('\n', i);
            out.push_back("plain:" + bytes.substr(i, end + 1 - i));
            i = end + 1;
            continue;
        }
        // Cleared for each record: a length of at most 1023 leaves zeros at the end, so the text
        // stops there and no tail of a longer record before it shows.
        char text[1032] = {};
        c.Decode(bytes.data() + i + 4, static_cast<int>(n), text);
        out.emplace_back(text);
        i += 4 + n;
    }
    return out;
}

// Builds one record as the reader expects it: the enciphered size in four bytes, lowest first,
// then the enciphered bytes. The size comes from Encode and may exceed the text's, which is why
// the buffer is zeroed beforehand and larger than the text.
std::string Record(const std::string& text)
{
    SketchCipher c(kSketchPassPhrase);
    char buffer[1032] = {};
    std::memcpy(buffer, text.data(), text.size());
    const unsigned n = c.Encode(buffer, static_cast<int>(text.size()), buffer);
    std::string out;
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((n >> (8 * k)) & 0xff);
    return out + std::string(buffer, n);
}

// Every entity kind, every constraint kind, three layers and two remembered subsets.
void FillEverything(FileSketch& sk)
{
    const hEntity seg = SketchNewEntity(ENTITY_SEGMENT), seg2 = SketchNewEntity(ENTITY_SEGMENT);
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE), arc = SketchNewEntity(ENTITY_ARC);
    const hEntity line = SketchNewEntity(ENTITY_LINE), point = SketchNewEntity(ENTITY_POINT);
    const hEntity spline = SketchNewEntity(ENTITY_SPLINE);
    const hEntity text = SketchNewEntity(ENTITY_TEXT), drawing = SketchNewEntity(ENTITY_GEOMETRY);
    ASSERT_TRUE(seg && seg2 && circle && arc && line && point && spline && text && drawing);
    SketchEntity* t = SketchEntityById(text);
    // The file keeps the text on one line, so the carriage return and the line feed each come back
    // as a blank, giving two blanks between the words.
    std::strcpy(t->text, "Deux\r\nlignes");
    std::strcpy(t->fontFile, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    t->textSpacing = 2500;
    t->construction = 1;
    SketchEntity* g = SketchEntityById(drawing);
    std::strcpy(g->text, "    (0.000, 0.000)  so dy = 500.000");
    g->textSpacing = 1;
    g->layer = 3;
    int n = 0;
    // Values that use all nine decimals of the file: parameter 0 gets 0.5, parameter 1 gets
    // 1234.499999877 and parameter 2 gets 2468.999999754. A writer with fewer digits would lose
    // the end of these.
    for (int i = 0; i < sk.model->paramCount; ++i)
        sk.model->params[i].value = (i % 7 == 0) ? 0.5 : 1234.5 * (++n) - 0.000000123 * n;
    // Adds a constraint with its kind's fields set over the defaults. Ids follow the order of the
    // calls, and the round trip looks up the sixth (RADIUS) and the twelfth (PARALLEL) by number,
    // so new kinds belong at the end. A failed ASSERT leaves just this lambda.
    auto add = [](int kind, auto fill) {
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = kind;
        fill(c);
        ASSERT_TRUE(SketchAddConstraint(&c));
    };
    const hPoint a0 = PointKey(seg, 0), a1 = PointKey(seg, 1), b0 = PointKey(seg2, 0);
    add(CONSTRAINT_PT_PT_DISTANCE, [&](SketchConstraint& c) { c.pointA = a0; c.pointB = a1; c.value = 40000; c.labelX = -3.25; });
    add(CONSTRAINT_POINTS_COINCIDENT, [&](SketchConstraint& c) { c.pointA = a1; c.pointB = b0; });
    add(CONSTRAINT_PT_LINE_DISTANCE, [&](SketchConstraint& c) { c.pointA = PointKey(point, 0); c.entityB = seg; c.value = 500; });
    add(CONSTRAINT_LINE_LINE_DISTANCE, [&](SketchConstraint& c) { c.lineA = PointKey(line, 0); c.lineB = PointKey(REFERENCE_ENTITY, 0); });
    add(CONSTRAINT_POINT_ON_LINE, [&](SketchConstraint& c) { c.pointA = PointKey(arc, 2); c.lineB = PointKey(line, 0); });
    // 0x90 is 144, which the file holds as a signed byte: 144 - 256 = -112. Reading has to give
    // 0x90 again without spreading the sign into the higher bits; 0x10 on the PARALLEL below is
    // the positive counterpart.
    add(CONSTRAINT_RADIUS, [&](SketchConstraint& c) { c.entityA = circle; c.value = 20000; c.flags = 0x90; });
    add(CONSTRAINT_LINE_LINE_ANGLE, [&](SketchConstraint& c) { c.entityA = seg; c.entityB = seg2; c.value = 30; });
    add(CONSTRAINT_AT_MIDPOINT, [&](SketchConstraint& c) { c.entityA = seg2; c.pointA = PointKey(circle, 0); });
    add(CONSTRAINT_EQUAL_LENGTH, [&](SketchConstraint& c) { c.entityA = seg; c.entityB = seg2; c.layer = 2; });
    add(CONSTRAINT_EQUAL_RADIUS, [&](SketchConstraint& c) { c.entityA = circle; c.entityB = arc; });
    add(CONSTRAINT_ON_CIRCLE, [&](SketchConstraint& c) { c.entityA = circle; c.pointA = PointKey(point, 0); });
    add(CONSTRAINT_PARALLEL, [&](SketchConstraint& c) { c.entityA = seg; c.pointB = PointKey(arc, 0); c.entityB = arc; c.flags = 0x10; });
    add(CONSTRAINT_PERPENDICULAR, [&](SketchConstraint& c) { c.lineA = PointKey(line, 0); c.pointB = PointKey(spline, 0); });
    add(CONSTRAINT_SYMMETRIC, [&](SketchConstraint& c) { c.pointA = a0; c.pointB = PointKey(seg2, 1); c.lineA = PointKey(line, 0); });
    add(CONSTRAINT_HORIZONTAL, [&](SketchConstraint& c) { c.entityA = seg; c.pointA = a0; c.pointB = a1; });
    add(CONSTRAINT_VERTICAL, [&](SketchConstraint& c) { c.lineA = PointKey(line, 0); });
    add(CONSTRAINT_FORCE_PARAM, [&](SketchConstraint& c) { c.paramA = PointKey(circle, 0); });
    add(CONSTRAINT_FORCE_ANGLE, [&](SketchConstraint& c) { c.pointA = a0; c.pointB = a1; });
    add(CONSTRAINT_SCALE_MM, [&](SketchConstraint& c) { c.entityA = drawing; c.value = 1; c.relatedId = 3; });
    add(CONSTRAINT_SCALE_INCH, [&](SketchConstraint& c) { c.entityA = drawing; c.value = 2; });
    sk.AddLayer(2, "Cotes", 0);
    sk.AddLayer(3, "Import_2", 1);
    // Equations are keyed by an id shifted left by four bits with a small number below it: (2 <<
    // 4) | 1 is 0x21, the "eq 00000021" looked for later. The braces zero the unused entries,
    // which the round trip compares too.
    SketchSubsystem s1{};
    s1.eq[s1.count++] = (1u << 4);
    s1.eq[s1.count++] = (2u << 4) | 1;
    s1.eq[s1.count++] = ((arc | 0x800000u) << 4);
    SketchSubsystem s2{};
    // A subset without equations, holding a parameter's key alone, so that this form is also
    // written and read.
    s2.reserved = static_cast<int>(PointX(PointKey(point, 0)));
    rememberedPartition->subsystems[0] = s1;
    rememberedPartition->subsystems[1] = s2;
    rememberedPartition->count = 2;
}

TEST(SketchFile, AnEmptySketchsExactBytesAndReadBack)
{
    FileSketch sk;
    const std::string bytes = sk.Bytes();
    const std::string open = "<PREVIEW_DATA version=\"1.0\">\n";
    ASSERT_EQ(open.size(), 29u);
    ASSERT_EQ(bytes.compare(0, 29, open), 0);
    uint64_t n = 0;
    // The picture's length takes eight bytes, lowest first, right after the 29 of the opening
    // line, so the picture starts at 37. With 21 bytes of picture and 17 of closing text the
    // records start at 75.
    for (int i = 0; i < 8; ++i)
        n |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[29 + i])) << (8 * i);
    ASSERT_EQ(n, sk.picture.png.size());
    EXPECT_EQ(bytes.compare(37, n, sk.picture.png), 0);
    const std::string close = "\n</PREVIEW_DATA>\n";
    EXPECT_EQ(bytes.compare(37 + n, close.size(), close), 0);
    // Without any entity there are still six parameters, those of the reference entity 3ff, and
    // they come before the layers. This is why paramCount is 6 below while entityCount is 0.
    const std::vector<std::string> want = {
        "PARAM 13ff0000 0.000000000\n", "PARAM 23ff0000 0.000000000\n", "PARAM 43ff0000 0.000000000\n",
        "PARAM 83ff0000 0.000000000\n", "PARAM 43ff0001 1.570796327\n", "PARAM 83ff0001 0.000000000\n",
        "LAYER 00000001 Layer00000001 1\n"};
    EXPECT_EQ(Lines(bytes, 37 + n + close.size()), want);

    // Filled with garbage and not zeros, so that a count or a name the reader forgets to set shows
    // up.
    std::memset(sk.model.get(), 0x5a, sizeof(SketchModel));
    ASSERT_TRUE(sk.Read(bytes));
    EXPECT_EQ(sk.model->paramCount, 6);
    EXPECT_EQ(sk.model->entityCount, 0);
    EXPECT_EQ(sk.model->layerCount, 1);
    EXPECT_STREQ(sk.model->layers[0].name, "Layer00000001");
    EXPECT_EQ(sk.Bytes(), bytes);
}

TEST(SketchFile, EveryKindRoundTripsByteForByte)
{
    FileSketch sk;
    FillEverything(sk);
    const std::string first = sk.Bytes();
    // Copied before the clearing below, since the reader writes into the same global.
    const SketchPartition partition = *rememberedPartition;
    const int constraints = sk.model->constraintCount;
    std::memset(sk.model.get(), 0, sizeof(SketchModel));
    rememberedPartition->count = 0;
    std::string error;
    ASSERT_TRUE(sk.Read(first, &error)) << error;
    EXPECT_EQ(sk.model->constraintCount, constraints);
    EXPECT_EQ(sk.model->entityCount, 9);
    EXPECT_EQ(sk.model->layerCount, 3);
    ASSERT_EQ(rememberedPartition->count, 2);
    // Compares the whole struct, the entries beyond the count included.
    EXPECT_EQ(0, std::memcmp(&partition, rememberedPartition, sizeof partition));
    EXPECT_EQ(sk.Bytes(), first);

    // The record forms of the details.
    const std::vector<std::string> lines = Lines(first, first.find("</PREVIEW_DATA>\n") + 16);
    auto has = [&lines](const std::string& s) {
        for (const std::string& l : lines)
            if (l.find(s) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has(" 0.500000000\n"));
    EXPECT_TRUE(has("plain:    Deux  lignes\n"));
    EXPECT_TRUE(has("    2500.000\n"));
    EXPECT_TRUE(has(" -112 00000000\n"));
    EXPECT_TRUE(has(" 16 00000000\n"));
    EXPECT_TRUE(has("REMEMBERED_SUBSET\n"));
    EXPECT_TRUE(has("    eq 00000021\n"));
    const SketchEntity* text = SketchEntityById(8);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->text, "Deux  lignes");
    EXPECT_EQ(text->textSpacing, 2500);
    EXPECT_EQ(SketchConstraintById(6)->flags, 0x90u);
    EXPECT_EQ(SketchConstraintById(12)->flags, 0x10u);
}

TEST(SketchFile, SkippedRecordsPlainTextAndNoPreview)
{
    FileSketch sk;
    SketchNewEntity(ENTITY_SEGMENT);
    const std::string plain = sk.Bytes(false);
    // Without the preview block, as the main program writes it: read completely.
    std::memset(sk.model.get(), 0, sizeof(SketchModel));
    ASSERT_TRUE(sk.Read(plain));
    EXPECT_EQ(sk.model->entityCount, 1);
    // Six of the reference entity and four of the segment, an x and a y for each end.
    EXPECT_EQ(sk.model->paramCount, 10);
    // Records beginning with "#" or a blank are skipped.
    const std::string extra = Record("# ENTITY POINT 00000001 0 00000005 1 0 0\n")
                              + Record(" ENTITY POINT 00000001 0 00000006 1 0 0\n");
    // Were the two records not skipped, points 5 and 6 would make the count 3.
    ASSERT_TRUE(sk.Read(extra + plain));
    EXPECT_EQ(sk.model->entityCount, 1);
    // Plain text without "VIEW_DATA": an empty model.
    ASSERT_TRUE(sk.Read("Ceci est un texte quelconque\nsur deux lignes\n"));
    // Text is accepted as an empty sketch when it is the whole content; similar text behind good
    // records is refused in the damaged-file test.
    EXPECT_EQ(sk.model->entityCount, 0);
    EXPECT_EQ(sk.model->paramCount, 6);
}

TEST(SketchFile, TheSameBytesUnderAFrenchLocale)
{
    FileSketch sk;
    FillEverything(sk);
    const std::string c = sk.Bytes();
    // The locale holds for the whole process. With a decimal comma, printf writes 0,5 and strtod
    // stops at the point of "0.5" and returns 0, so both writing and reading are tried. When the
    // call fails the locale is unchanged and the test can leave at once.
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string fr = sk.Bytes();
    std::string error;
    const bool read = sk.Read(fr, &error);
    const std::string again = sk.Bytes();
    // Put back before the checks, so that neither their output nor a later test runs under the
    // French locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(probe, "0,5");   // the locale really was French
    EXPECT_EQ(fr, c);
    EXPECT_TRUE(read) << error;
    EXPECT_EQ(again, c);
}

// A file replacing one record of a good sketch's records by another text.
TEST(SketchFile, DamagedFilesAreRefusedAndTheSketchStays)
{
    FileSketch sk;
    FillEverything(sk);
    const std::string good = sk.Bytes(false);
    const std::vector<std::string> lines = Lines(good, 0);
    struct Case {
        const char* name;
        std::string extra;
    };
    const std::string seg = "ENTITY SEGMENT 00000001 0 ";
    const Case cases[] = {
        {"undefined point", Record("CONSTRAINT POINTS_COINCIDENT 00000001 00000400 0.0 00770000 00010000 0 0 0 0 0 0 0 0 0 0\n")},
        {"undefined parameter", Record("CONSTRAINT FORCE_PARAM 00000001 00000400 0.0 0 0 30770000 0 0 0 0 0 0 0 0 0\n")},
        {"undefined line", Record("CONSTRAINT VERTICAL 00000001 00000400 0.0 0 0 0 0 0 0 00770000 0 0 0 0 0\n")},
        {"undefined entity", Record("CONSTRAINT RADIUS 00000001 00000400 5.0 0 0 0 0 00000077 0 0 0 0 0 0 0\n")},
        {"radius of a segment", Record("CONSTRAINT RADIUS 00000001 00000400 5.0 0 0 0 0 00000001 0 0 0 0 0 0 0\n")},
        {"parallel side of none", Record("CONSTRAINT PARALLEL 00000001 00000400 0.0 0 0 0 0 00000001 0 0 0 0 0 0 0\n")},
        {"parallel side of two kinds",
         Record("CONSTRAINT PARALLEL 00000001 00000400 0.0 0 0 0 0 00000001 00000002 0 00050000 0 0 0 0\n")},
        {"repeated constraint id", Record("CONSTRAINT POINTS_COINCIDENT 00000001 00000001 0.0 00010000 00020000 0 0 0 0 0 0 0 0 0 0\n")},
        {"entity id 0", Record(seg + "00000000 2 0 0\n")},
        {"entity id 1023", Record(seg + "000003ff 2 0 0\n")},
        {"repeated entity id", Record(seg + "00000001 2 0 0\n")},
        {"counts unfit", Record(seg + "00000050 3 0 0\n")},
        {"odd spline", Record("ENTITY SPLINE 00000001 0 00000050 5 0 0\n")},
        {"unknown kind", Record("ENTITY BLOB 00000001 0 00000050 2 0 0\n")},
        {"undefined equation", Record("REMEMBERED_SUBSET\n") + Record("    eq 00777770\n")},
        {"subset of an absent parameter", Record("REMEMBERED_SUBSET\n") + Record("    param 10770000\n")},
        {"record cut short", Record("PARAM 10010000 1.0\n").substr(0, 20)},
        {"length not a block", std::string("\x05\0\0\0abcde", 9)},
        {"length of 1024 without a line end", std::string("\0\x04\0\0xyz", 7)},
        {"length over 1024 mid file", std::string("Bonjour, pas une ligne d'aperçu\n")},
        {"text entity without its lines", Record("ENTITY TEXT 00000001 0 00000060 2 0 0\n")},
        {"preview longer than the file", std::string("<PREVIEW_DATA version=\"1.0\">\n\xff\xff\xff\xff\xff\xff\xff\x7f", 37)},
    };
    // Ids 100 to 181 (hex) are free and each record is good by itself, so the number of entities,
    // 139 with the nine present, is the sole cause of refusal.
    std::string big;
    for (int i = 0; i < 130; ++i)
        big += Record(seg + [i] { char t[16]; std::snprintf(t, sizeof t, "%08x", 0x100 + i); return std::string(t); }() + " 2 0 0\n");
    const std::vector<Case> more = {{"more entities than the table", big}};
    const std::string before = sk.Bytes(false);
    // The fault comes after the complete good file, so the reader has already taken in a whole
    // sketch when it meets it, and still nothing of that may reach the model.
    auto check = [&](const Case& k) {
        SCOPED_TRACE(k.name);
        std::string error;
        EXPECT_FALSE(sk.Read(good + k.extra, &error));
        EXPECT_NE(error.find("/tmp/sketch/essai.qilo"), std::string::npos) << error;
        EXPECT_EQ(sk.Bytes(false), before);
    };
    for (const Case& k : cases)
        check(k);
    for (const Case& k : more)
        check(k);
    // After so many refusals a good file must still be read, so a failed read may leave nothing
    // behind that disturbs the next.
    EXPECT_TRUE(sk.Read(good));
}

TEST(SketchFile, RandomCutsAndFlipsNeverEndTheProcess)
{
    FileSketch sk;
    FillEverything(sk);
    const std::string good = sk.Bytes();
    // A fixed seed, and plain remainders in place of the library's distributions, give the same
    // damage on every run, so a failing round can be repeated.
    std::mt19937 rng(20261219);
    int refused = 0;
    // The remainder of the round by 6 decides the damage: 0 cuts, 1 and 5 flip bits, 2 and 4 do
    // both, and 3 leaves the file as it is. So 500 of the 600 rounds can differ from the good
    // file.
    for (int round = 0; round < 600; ++round) {
        std::string bytes = good;
        if (round % 2 == 0)
            bytes.resize(rng() % bytes.size());
        const int flips = 1 + static_cast<int>(rng() % 4);
        // A cut may leave nothing, and the test for empty keeps the remainder below from dividing
        // by zero.
        for (int f = 0; f < flips && !bytes.empty() && round % 3 != 0; ++f)
            bytes[rng() % bytes.size()] ^= static_cast<char>(1 << (rng() % 8));
        const std::string before = sk.Bytes();
        std::string error;
        // Damage may go unnoticed, so being accepted is no failure; the sketch it gives must then
        // be one that can be written and read.
        if (!sk.Read(bytes, &error)) {
            ++refused;
            EXPECT_EQ(sk.Bytes(), before);
        } else {
            // What was accepted writes and reads again.
            EXPECT_TRUE(sk.Read(sk.Bytes()));
        }
        // An accepted file has replaced the sketch, so the good one is loaded again and each round
        // starts from the same state.
        ASSERT_TRUE(sk.Read(good));
    }
    // Guards against a reader that accepts nearly everything, with which the checks on refusal
    // would hardly run.
    EXPECT_GT(refused, 100);
}

}  // namespace
