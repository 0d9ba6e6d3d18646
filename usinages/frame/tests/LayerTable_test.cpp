// The layers list: the predefined and user layers, numbers and names, visibility, the layer
// block of layers.ini and of documents, the colour and style rows, the DXF LAYER table.
#include "../../document/tests/DocFixture.h"

#include "frame/LayerListHost.h"
#include "frame/ListCtrlLayer.h"
#include "geometry/Attributes.h"
#include "geometry/Dimension_type.h"
#include "geometry/LayerColors.h"
#include "geometry/Layers.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"

using namespace docfix;

namespace {

// The layer services of the list, without its window.
struct LayerHost : CLayerListHost {
    CListCtrlLayer list;
};

void Read(CListCtrlLayer& l, const std::string& text)
{
    CMemFile f;
    f.Write(text.data(), static_cast<UINT>(text.size()));
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    l.SerializeLayers(ar);
}

std::string Write(CListCtrlLayer& l)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        l.SerializeLayers(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

std::string Names(const CListCtrlLayer& l)
{
    std::string s;
    for (int i = 5; i < 5 + l.GetUserLayerCount(); ++i)
        s += std::string(l.GetRow(i).text.GetString()) + ":" + std::to_string(CListCtrlLayer::NumberOf(l.GetRow(i))) + " ";
    return s;
}

CAttributes Att(int colour, int layer, int style)
{
    CAttributes a;
    a.Reset();
    a.SetColor(colour);
    a.SetLayer(layer);
    a.SetLineStyle(style);
    return a;
}

}  // namespace

TEST_F(DocTest, NewDocumentShowsPredefinedThenFileLayers)
{
    WriteBytes(data + "/conf/layers.ini", "<Layers_Definitions>\n <VERSION = \"1.0\" />\n"
                                          " <NAME = \"Bois\", COLOR=\"255\", STATUS=\"0\", NB=\"4\" />\n"
                                          " <NAME = \"Alu\", COLOR=\"65280\", STATUS=\"1\", NB=\"7\" />\n"
                                          "</Layers_Definitions>\n");
    LayerHost host;
    SetDocumentHost(&host);
    NewDoc();
    const CListCtrlLayer& l = host.list;
    ASSERT_GE(l.GetRowCount(), 7);
    const char* predefined[] = {"Geometrie", "Profils", "Usinages", "D\xE9placements entres usinages", "Cotes"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l.GetRow(i).text, predefined[i]);
        EXPECT_TRUE(l.GetRow(i).checked);
    }
    EXPECT_EQ(static_cast<COLORREF>(l.GetRow(0).background1), 0xC8C060u);
    EXPECT_EQ(Names(l), "Bois:0 Alu:1 ");
    EXPECT_FALSE(l.GetRow(5).checked);
    EXPECT_EQ(l.GetRow(5).background1, 255);
    EXPECT_TRUE(l.GetRow(6).checked);
    // The lookups of the rest of the program.
    CString name;
    GetLayerName(1, name);
    EXPECT_EQ(name, "Alu");
    EXPECT_EQ(GetLayerColor(0), 255u);
    EXPECT_EQ(GetLayerColor(-1), 0xC8C060u);
    doc.reset();
    SetDocumentHost(nullptr);
}

TEST(LayerTable, AddingRenamingAndNumbers)
{
    CListCtrlLayer l;
    l.AddLayer();
    l.AddLayer();
    EXPECT_EQ(Names(l), "1:0 2:1 ");
    // Deleting "1" (number 0) and adding: the name "3" and the free number 0.
    Boxes boxes;
    boxes.answers = {IDNO};
    l.SetSelectedRow(5);
    l.DeleteSelectedLayer();
    EXPECT_EQ(Names(l), "2:1 ");
    l.AddLayer();
    EXPECT_EQ(Names(l), "2:1 3:0 ");
    EXPECT_EQ(l.NextFreeLayerNumber(), 2);
    // Renaming a layer to another one's name appends "_", then "__".
    l.AddLayer();
    l.SetRowText(7, "2");
    l.OnCellEdited(7, 0);
    EXPECT_EQ(l.GetRow(7).text, "2_");
    l.SetRowText(6, "2");
    l.OnCellEdited(6, 0);
    EXPECT_EQ(l.GetRow(6).text, "2__");
    // The DXF table: the user layers with their colour numbers.
    l.SetLayerColour(5, RGB(255, 0, 0));
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    l.WriteDxfLayers(f);
    std::fclose(f);
    const std::string dxf(buf, len);
    std::free(buf);
    // The table and its records in the form of AC1015: the table's handle and the markers.
    const std::string head = "0\nTABLE\n2\nLAYER\n5\n2\n100\nAcDbSymbolTable\n70\n4\n0\nLAYER\n"
                             "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n";
    EXPECT_EQ(dxf.substr(0, head.size()), head);
    EXPECT_NE(dxf.find("AcDbLayerTableRecord\n2\n2\n70\n0\n62\n192\n"), std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 9), "0\nENDTAB\n");
}

TEST(LayerTable, ReadingMergesAndMapsNumbers)
{
    CListCtrlLayer l;
    Read(l, " <VERSION = \"1.0\" />\n <NAME = \"Bois\", COLOR=\"255\", STATUS=\"1\", NB=\"0\" />\n</Layers_Definitions>\n");
    l.RebuildLayerRowMap();
    l.SetLayerColour(5, RGB(1, 2, 3));
    l.SetCheck(5, false);
    // Names that exist keep their colour and state and map to their numbers; "0" is no layer;
    // a number that the block did not declare is no layer either; a name with VERSION is a layer.
    Read(l, " <VERSION = \"1.0\" />\n"
            " <NAME = \"Bois\", COLOR=\"999\", STATUS=\"1\", NB=\"5\" />\n"
            " <NAME = \"0\", COLOR=\"1\", STATUS=\"1\", NB=\"6\" />\n"
            " <NAME = \"Plan VERSION 2\", COLOR=\"7\", STATUS=\"1\", NB=\"8\" />\n"
            "</Layers_Definitions>\n");
    EXPECT_EQ(l.MapFileLayer(5), 0);
    EXPECT_EQ(l.MapFileLayer(6), -1);
    EXPECT_EQ(l.MapFileLayer(8), 1);
    EXPECT_EQ(l.MapFileLayer(3), -1);
    EXPECT_EQ(MapReadLayerNumber(3), -1);
    EXPECT_EQ(Names(l), "Bois:0 Plan VERSION 2:1 ");
    EXPECT_EQ(l.GetRow(5).background1, static_cast<int>(RGB(1, 2, 3)));
    EXPECT_FALSE(l.GetRow(5).checked);
    // After the reading the numbers are the document's again.
    l.RebuildLayerRowMap();
    EXPECT_EQ(MapReadLayerNumber(3), 3);
    // A name with a double quote is written with character 3 and reads back unchanged.
    l.SetRowText(6, "Plan \"A\"");
    const std::string block = Write(l);
    EXPECT_NE(block.find("Plan \x03" "A\x03"), std::string::npos);
    CListCtrlLayer m;
    Read(m, block.substr(block.find('\n') + 1));
    EXPECT_EQ(m.GetRow(6).text, "Plan \"A\"");
    EXPECT_EQ(Write(m), block);
}

TEST_F(DocTest, VisibilityColourRowsAndDeletion)
{
    LayerHost host;
    SetDocumentHost(&host);
    CUsinagesDoc& d = NewDoc();
    CListCtrlLayer& l = host.list;
    l.AddLayer();   // "1", number 0
    CGrElemTree* g = d.GetGeomPool()->geometry;
    auto* onLayer = new CSegment_type(0, 0, 0, 10, 0, 0);
    onLayer->GetAttributes() = Att(static_cast<int>(RGB(9, 9, 9)), 0, -1);
    auto* plain = new CSegment_type(0, 5, 0, 10, 5, 0);
    auto* red = new CSegment_type(0, 8, 0, 10, 8, 0);
    red->GetAttributes() = Att(static_cast<int>(RGB(255, 0, 0)), -1, -1);
    auto* text = new CText_type();
    text->SetText("T");
    text->GetAttributes() = Att(-1, 0, -1);
    for (CGraphicElem* e : std::initializer_list<CGraphicElem*>{onLayer, plain, red, text})
        g->AddTail(e);
    TestOp* machining = Add(d, new TestOp);
    machining->attributes = Att(-1, 0, -1);

    // Unchecking the user layer hides its elements and the machinings that name it.
    l.SetCheck(5, false);
    l.RecomputeVisibility();
    EXPECT_FALSE(onLayer->GetAttributes().IsVisible());
    EXPECT_FALSE(machining->attributes.IsVisible());
    EXPECT_TRUE(plain->GetAttributes().IsVisible());
    // Texts follow "Cotes" whatever their layer.
    EXPECT_TRUE(text->GetAttributes().IsVisible());
    l.SetCheck(5, true);
    l.SetCheck(4, false);
    l.RecomputeVisibility();
    EXPECT_FALSE(text->GetAttributes().IsVisible());
    EXPECT_TRUE(onLayer->GetAttributes().IsVisible());
    l.SetCheck(4, true);

    // "Mise à jour Couleurs et Styles": the colour rows checked, ascending COLORREF order.
    l.UpdateColoursAndStyles();
    std::vector<unsigned> colours;
    int firstColour = 5 + l.GetUserLayerCount();
    for (int i = firstColour; i < firstColour + l.GetColourRowCount(); ++i) {
        colours.push_back(static_cast<unsigned>(l.GetRow(i).background0));
        EXPECT_TRUE(l.GetRow(i).checked);
    }
    EXPECT_TRUE(std::is_sorted(colours.begin(), colours.end()));
    // (9, 9, 9), (255, 0, 0) and 0xC8C060: the "Geometrie" colour, which is also the colour of
    // a new layer, and so of the text and of the machining on it.
    EXPECT_EQ(colours.size(), 3u);
    // Unchecking the row of the "Geometrie" colour hides an element without colour and layer.
    for (int i = firstColour; i < firstColour + l.GetColourRowCount(); ++i)
        if (static_cast<COLORREF>(l.GetRow(i).background0) == 0xC8C060)
            l.SetCheck(i, false);
    l.RecomputeVisibility();
    EXPECT_FALSE(plain->GetAttributes().IsVisible());
    EXPECT_TRUE(red->GetAttributes().IsVisible());
    l.UpdateColoursAndStyles();

    // Deleting with "Non" leaves the elements on no layer; with "Oui" they are gone.
    Boxes boxes;
    boxes.answers = {IDNO};
    l.SetSelectedRow(5);
    l.DeleteSelectedLayer();
    EXPECT_EQ(onLayer->GetAttributes().GetLayer(), -1);
    EXPECT_EQ(g->GetCount(), 4);
    l.AddLayer();
    onLayer->GetAttributes().SetLayer(0);
    machining->attributes.SetLayer(0);
    boxes.answers = {IDYES};
    l.SetSelectedRow(5);
    l.DeleteSelectedLayer();
    EXPECT_EQ(g->GetCount(), 3);
    EXPECT_EQ(d.m_Usinages.GetCount(), 1);   // the machining on it is gone too
    EXPECT_EQ(d.m_SortedUsinages.GetCount(), 0);
    doc.reset();
    SetDocumentHost(nullptr);
}

TEST_F(DocTest, SavingTheLayerConfiguration)
{
    Boxes boxes;
    CListCtrlLayer l;
    l.AddLayer();
    // Confirmed: written through a temporary file, created when missing, the old content replaced.
    boxes.answers = {IDYES, IDOK};
    EXPECT_TRUE(l.SaveConfig());
    const std::string ini = ReadBytes(data + "/conf/layers.ini");
    EXPECT_NE(ini.find("NAME = \"1\""), std::string::npos);
    WriteBytes(data + "/conf/layers.ini", std::string(5000, 'x'));
    boxes.answers = {IDYES, IDOK};
    EXPECT_TRUE(l.SaveConfig());
    EXPECT_EQ(ReadBytes(data + "/conf/layers.ini"), ini);
    EXPECT_TRUE(boxes.Any("Fichier layers.ini mis à jour"));
    // Not confirmed: nothing written. A folder that cannot hold it: said, with the file name.
    boxes.answers = {IDNO};
    EXPECT_FALSE(l.SaveConfig());
    MivoSettings().systemFilesFolder = (data + "/missing").c_str();
    boxes.answers = {IDYES};
    EXPECT_FALSE(l.SaveConfig());
    EXPECT_TRUE(boxes.Any("missing/conf/layers.ini"));
}
