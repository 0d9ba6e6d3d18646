// An auxiliary-function group put into a document's machining order, and the lines a run
// with it adds to the NC file of the same run without it.
#pragma once

#include "document/UsinagesDoc.h"
#include "operations/FctAux.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/FctAuxDefUsi.h"

#include <regex>
#include <string>
#include <vector>

namespace auxfn {

// A group head with its functions as the command makes them (the page's rows given by kind),
// the functions placed in the machining order after its operation number `after` (0-based).
inline void AddGroup(CUsinagesDoc& d, int after, const std::vector<std::pair<int, std::vector<const char*>>>& functions)
{
    auto* record = new CFonctionsAuxiliairesDlg;
    auto* head = new CFctAux(record, d.GetNewGroupNumber());
    d.m_Usinages.AddTail(head);
    POSITION at = d.m_SortedUsinages.FindIndex(after);
    int order = 1;
    for (const auto& f : functions) {
        auto* def = new CFctAuxDefUsi;
        auto* page = new CCycleFctAuxiliaire;
        std::vector<CFctAuxRow> rows = page->BuildRows(f.first);
        for (size_t i = 0; i < f.second.size() && i < rows.size(); ++i)
            rows[i].value = f.second[i];
        page->StoreRows(f.first, rows);
        def->SetCycle(page);
        record->Append(def);
        COneUsinage* m = head->NewMachining(def, order++);
        d.m_Usinages.AddTail(m);
        at = at ? d.m_SortedUsinages.InsertAfter(at, m) : d.m_SortedUsinages.AddTail(m);
    }
}

// The lines of an NC text without their sequence numbers ("N120 "), the numbers a line names
// ("H1N320N450", a repeat of lines 320 to 450) made "N#".
inline std::vector<std::string> Unnumbered(const std::string& nc)
{
    static const std::regex number("^N[0-9]+ ?");
    static const std::regex named("N[0-9]+");
    std::vector<std::string> out;
    size_t start = 0;
    while (start < nc.size()) {
        size_t end = nc.find('\n', start);
        if (end == std::string::npos)
            end = nc.size();
        std::string line = nc.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(std::regex_replace(std::regex_replace(line, number, ""), named, "N#"));
        start = end + 1;
    }
    return out;
}

// What `with` holds in place of `without`'s lines: the first line where they part (at) and the
// lines inserted there; `other` is false when more than one insertion tells them apart.
struct Insertion {
    size_t at = 0;
    std::vector<std::string> lines;
    bool other = false;
};
inline Insertion Inserted(const std::vector<std::string>& without, const std::vector<std::string>& with)
{
    Insertion r;
    size_t p = 0;
    while (p < without.size() && p < with.size() && without[p] == with[p])
        ++p;
    size_t s = 0;
    while (s < without.size() - p && s < with.size() - p &&
           without[without.size() - 1 - s] == with[with.size() - 1 - s])
        ++s;
    r.at = p;
    r.other = p + s != without.size();
    r.lines.assign(with.begin() + static_cast<long>(p), with.end() - static_cast<long>(s));
    return r;
}

}  // namespace auxfn
