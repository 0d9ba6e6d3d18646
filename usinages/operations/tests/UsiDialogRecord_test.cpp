/*
 * A CUsiDialog written to an archive gives two lines of text, references and origin name, while
 * loading one consumes nothing. Copying parameters between two dialogs is checked separately,
 * without touching the target's list of definitions.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "operations/UsiDialog.h"

namespace {

std::string WriteUsiDialogRecord(CUsiDialog& d)
{
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        d.Serialize(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(m.GetLength()), '\0');
    m.SeekToBegin();
    m.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

} // namespace

TEST(UsiDialogRecord, WritesTheTwoReferenceLines)
{
    CUsiDialog d(134, nullptr);
    EXPECT_EQ(WriteUsiDialogRecord(d), "  <REFERENCES X=\"0\" Y=\"0\" Z=\"0\" A=\"0\" D=\"0\" />\n  <ORIGINE NAME=\"\" />\n");
    // Expressions are written as typed: the line shows 10+2, not 12.
    d.m_RefX = "10+2";
    d.m_RefD = "$depth";
    d.m_OriginName = "Face 2";
    EXPECT_EQ(WriteUsiDialogRecord(d),
              "  <REFERENCES X=\"10+2\" Y=\"0\" Z=\"0\" A=\"0\" D=\"$depth\" />\n  <ORIGINE NAME=\"Face 2\" />\n");
    // A quote in a text is written through the record-text helper, so it cannot end the value.
    d.m_OriginName = "Face \"2\"";
    const std::string w = WriteUsiDialogRecord(d);
    // The literal is split after \x1B because a hex escape takes every hex digit that follows, and
    // F, a, c and e are hex digits. Each quote shows up as \034, so \0342 is that mark followed by
    // the digit 2.
    EXPECT_NE(w.find("<ORIGINE NAME=\"\x1B" "Face \\0342\\034\" />"), std::string::npos);

    // Loading reads nothing and leaves the archive where it was.
    const std::string bytes = "line\n";
    CMemFile m;
    m.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    m.SeekToBegin();
    CArchive ar(&m, CArchive::load);
    d.Serialize(ar);
    CString line;
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, "line");
}

TEST(UsiDialogRecord, CopyParamsLeavesTheDefinitions)
{
    CUsiDialog a(134, nullptr), b(134, nullptr);
    a.m_RefA = "45";
    a.m_LibraryPath = "c:\\cycles\\poches.cyc";
    a.m_OriginName = "O1";
    // Only an address to compare; it is never used as an operation here.
    a.m_Owner = reinterpret_cast<COneUsinage*>(&a);
    int marker = 0;
    b.m_DefUsiList.AddTail(reinterpret_cast<CDefUsi*>(&marker));
    b.CopyParams(a);
    EXPECT_EQ(b.m_RefA.text, "45");
    EXPECT_DOUBLE_EQ(b.m_RefA.value, 45.0);
    EXPECT_EQ(b.m_LibraryPath, a.m_LibraryPath);
    EXPECT_EQ(b.m_OriginName, "O1");
    EXPECT_EQ(b.m_Owner, a.m_Owner);
    // The source list is empty, so replacing the target's list would have left 0.
    EXPECT_EQ(b.m_DefUsiList.GetCount(), 1);
    // The marker is an int, not a definition, so it leaves the list before b is destroyed.
    b.m_DefUsiList.RemoveAll();
}
