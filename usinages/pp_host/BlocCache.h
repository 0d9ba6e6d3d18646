// The host's memory of block templates: each template read once into its pieces (literal
// text, groups with their marks and variables), and the variables by name. Both hold
// variable addresses and are dropped whenever the table of variables changes.
#pragma once

#include "pp_host/PpInterface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct CPp::BlocCache {
    // The digits a number group wrote last, with the value and format they came from.
    struct Digits {
        bool valid = false;
        uint64_t value = 0;  // the value's bits, and the scale's
        uint64_t scale = 0;
        char total = 0, decimals = 0, lead = 0, trail = 0, sign = 0, point = 0, forced = 0;
        std::string zero;
        std::string text;
        bool lost = false;
        // The group's whole text (word, digits, suffix) from the word and suffix it was made with.
        bool wholeValid = false;
        std::string word, suffix, whole;
    };

    struct Piece {
        std::string_view text;  // literal text, or the name of a group no variable answers
        bool group = false;
        int marks = 0;          // 1 per "#", 2 per "!"
        VARPP* var = nullptr;
        bool repeated = false;  // an earlier group names the same variable
        Digits last;            // of a stored template's number group
    };

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    // Templates by their text; the pieces' texts point into the keys.
    using Templates = std::unordered_map<std::string, std::vector<Piece>, Hash, std::equal_to<>>;
    Templates templates;
    // A template is kept from its second use in a row of its slot on: a block text made once
    // (a numbered line) is read without being stored. A slot holds the hash of the last
    // template seen there and, once stored, the template.
    struct Slot {
        uint64_t hash = 0;
        Templates::value_type* entry = nullptr;
    };
    static constexpr size_t SeenSlots = 1024;
    Slot seen[SeenSlots];
    // Stored templates by the address of the text they were last asked with: a plug-in asks its
    // templates from the same texts, so that the next ask compares the text instead of hashing it.
    struct ByAddress {
        const char* data = nullptr;
        Templates::value_type* entry = nullptr;
    };
    static constexpr size_t AddressSlots = 256;
    ByAddress byAddress[AddressSlots];
    static size_t AddressSlot(const char* data) { return (reinterpret_cast<uintptr_t>(data) >> 3) % AddressSlots; }
    // The table's first index of each name.
    std::unordered_map<std::string, int, Hash, std::equal_to<>> names;
    bool namesBuilt = false;

    // Scratch of one block, kept to save allocations.
    std::vector<Piece> pieces;
    struct Text {
        std::string_view view;  // the piece's text: a literal's own, else text
        std::string text;
        bool lost = false;
        bool written = false;
    };
    std::vector<Text> texts;
    std::string number;
    std::string out;

    // The group that opens a numbered line ("[#!var_n]" before the block's text), read once.
    std::string lineHead;
    Piece lineHeadPiece;
    bool lineHeadRead = false;

    void DropTemplates()
    {
        lineHeadRead = false;
        templates.clear();
        for (Slot& s : seen)
            s = Slot();
        for (ByAddress& a : byAddress)
            a = ByAddress();
    }
    void Drop()
    {
        DropTemplates();
        names.clear();
        namesBuilt = false;
    }
};

// x with ten decimals as std::to_chars writes it in fixed notation (its sign only when
// negative, rounded half to even), without the general conversion for |x| below 2^52.
// buf holds 400 characters; the length written.
size_t PpFixedTenDecimals(double x, char* buf);

// x 10^10 rounded half to even as sign, integer part and ten decimals; false at and beyond 2^53
// and for infinities and NaN.
bool PpTenDecimalsParts(double x, bool* negative, uint64_t* whole, uint64_t* decimals);

// The number formatter of CPp::Format_Reel and the blocks: from the value's digits where it can,
// else PpFormatRealByText. droppedDigits tells whether integer digits other than zeros were cut.
BYTE PpFormatReal(double x, std::string& out, char totalDigits, char decimals, const CString& zeroText,
                  char leadZeros, char trailZeros, char signMode, char decimalChar, char decimForced,
                  bool* droppedDigits);
// The same worked on the text of "%+.10f", step by step: the rules as they are written.
BYTE PpFormatRealByText(double x, std::string& out, char totalDigits, char decimals, const CString& zeroText,
                        char leadZeros, char trailZeros, char signMode, char decimalChar, char decimForced,
                        bool* droppedDigits);
