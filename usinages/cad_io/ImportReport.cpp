/*
 * Collects what an import produced and left out, then turns it into one French message for the
 * user. The counting methods fill per-name tallies, a short list of damaged places and at most one
 * failure. GetText reads that state without changing it, and HasNews decides whether
 * ImportReport_Show displays it. Reset comes first for each new file, because counts otherwise
 * carry over from the previous import.
 */
#include "cad_io/ImportReport.h"

#include "base/msgbox.h"

// Assigning a fresh object restores every member's default, so a newly added member needs only an
// initialiser in the class. The name is stored after that, since the assignment clears it.
void CImportReport::Reset(const char* fileName)
{
    *this = CImportReport();
    m_FileName = fileName ? fileName : "";
}

void CImportReport::CountSkipped(const char* kind, int n)
{
    // Linear search keeps the kinds in order of first appearance, which is also their order in the
    // message.
    for (CKind& k : m_Skipped)
        if (k.name == kind) {
            k.count += n;
            return;
        }
    m_Skipped.push_back(CKind{CString(kind), n});
}

int CImportReport::GetSkipped(const char* kind) const
{
    for (const CKind& k : m_Skipped)
        if (k.name == kind)
            return k.count;
    return 0;
}

void CImportReport::CountDropped(const char* what, int n)
{
    m_Dropped += n;
    for (CKind& k : m_DroppedKinds)
        if (k.name == what) {
            k.count += n;
            return;
        }
    m_DroppedKinds.push_back(CKind{CString(what), n});
}

int CImportReport::GetDropped(const char* what) const
{
    for (const CKind& k : m_DroppedKinds)
        if (k.name == what)
            return k.count;
    return 0;
}

void CImportReport::CountDamaged(const char* place)
{
    ++m_Damaged;
    // Past MAX_PLACES, or with a null place, only the total grows.
    if (place && static_cast<int>(m_DamagedPlaces.size()) < MAX_PLACES)
        m_DamagedPlaces.emplace_back(place);
}

void CImportReport::CountDamagedLine(int line)
{
    CString place;
    place.Format("ligne %d", line);
    CountDamaged(place);
}

void CImportReport::AddRemark(const char* text)
{
    m_Remarks.emplace_back(text ? text : "");
}

void CImportReport::Fail(int failure, int line, const char* detail)
{
    // A later failure changes nothing, even if it carries a line or detail that the first one
    // lacked.
    if (m_Failure != IMPORT_OK || failure == IMPORT_OK)
        return;
    m_Failure = failure;
    m_FailureLine = line;
    m_FailureDetail = detail ? detail : "";
}

bool CImportReport::HasNews() const
{
    // Dropped items are judged by their named kinds; raising m_Dropped directly does not count as
    // news.
    return m_Failure != IMPORT_OK || !m_Skipped.empty() || m_Damaged > 0 || !m_Remarks.empty() ||
           !m_DroppedKinds.empty() || m_Elements == 0;
}

CString CImportReport::GetText() const
{
    CString text, line;
    const char* name = m_FileName;
    switch (m_Failure) {
    case IMPORT_CANNOT_OPEN:
        line.Format("Impossible d'ouvrir le fichier %s", name);
        break;
    case IMPORT_DAMAGED:
        // The literal is split after \xE9 because a hex escape takes in every hex digit that
        // follows, and the next letter, e, is one.
        if (m_FailureLine > 0)
            line.Format("Le fichier %s est endommag\xE9 : lecture arr\xEAt\xE9"
                        "e ligne %d", name, m_FailureLine);
        else
            line.Format("Le fichier %s est endommag\xE9", name);
        break;
    case IMPORT_UNKNOWN_FORMAT:
        line.Format("Format de fichier inconnu : %s", name);
        break;
    case IMPORT_UNSUPPORTED:
        line.Format("Format non pris en charge sur ce syst\xE8me : %s", name);
        break;
    default:
        break;
    }
    if (!line.IsEmpty() && !m_FailureDetail.IsEmpty())
        line.AppendFormat(" (%s)", static_cast<const char*>(m_FailureDetail));
    if (!line.IsEmpty())
        text += line + "\n";
    // With nothing imported, a failure line stands alone. With 12 elements and two skipped
    // "SPLINE", the text gives the count 12, then "SPLINE (2)".
    if (m_Elements == 0 && m_Failure == IMPORT_OK) {
        line.Format("Aucun \xE9l\xE9ment import\xE9 du fichier %s", name);
        text += line + "\n";
    } else if (m_Elements > 0 &&
               (m_Failure != IMPORT_OK || !m_Skipped.empty() || m_Damaged > 0 || !m_DroppedKinds.empty())) {
        line.Format("\xC9l\xE9ments import\xE9s : %d", m_Elements);
        text += line + "\n";
    }
    if (!m_Skipped.empty()) {
        line = "Non import\xE9 : ";
        for (size_t i = 0; i < m_Skipped.size(); ++i)
            line.AppendFormat("%s%s (%d)", i ? ", " : "", static_cast<const char*>(m_Skipped[i].name),
                              m_Skipped[i].count);
        text += line + "\n";
    }
    if (m_Damaged > 0) {
        line.Format("\xC9l\xE9ments endommag\xE9s ignor\xE9s : %d (", m_Damaged);
        for (size_t i = 0; i < m_DamagedPlaces.size(); ++i)
            line.AppendFormat("%s%s", i ? ", " : "", static_cast<const char*>(m_DamagedPlaces[i]));
        // Seven damaged items list five places, then the ellipsis.
        if (m_Damaged > static_cast<int>(m_DamagedPlaces.size()))
            line += ", ...";
        line += ")";
        text += line + "\n";
    }
    for (const CKind& k : m_DroppedKinds) {
        line.Format("%s : %d", static_cast<const char*>(k.name), k.count);
        text += line + "\n";
    }
    for (const CString& r : m_Remarks)
        text += r + "\n";
    // Each statement added its own newline; the last one goes so that the box does not end in a
    // blank line.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '\n')
        text = text.Left(text.GetLength() - 1);
    return text;
}

void ImportReport_Show(const CImportReport& report)
{
    if (!report.HasNews())
        return;
    const UINT icon = report.m_Failure != IMPORT_OK ? MB_ICONERROR : MB_ICONWARNING;
    AfxMessageBox(report.GetText(), MB_OK | icon);
}
