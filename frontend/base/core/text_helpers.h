// Small text helpers shared by the whole front end. Comparisons are exact and case-sensitive;
// texts are taken and returned by value.
#pragma once

#include <string>

// StartsWithIgnoringCase (as list boxes find their entries), EndsWithIgnoringCase (file
// extensions) and EqualIgnoringCase (file names) live with the shared text primitives.
#include "common/text.h"

namespace lumavert::fe {

// Every occurrence of `find` replaced by `replacement`, left to right. After a replacement the
// search goes on one character behind the start of the replaced occurrence, so an occurrence that
// the replacement forms together with the text after it is replaced too ("ab" by "xa" in "abb"
// gives "xxa"). An occurrence lying wholly inside the text just inserted is skipped, so that a
// replacement holding `find` ("x" by "xx") ends. An empty `find` changes nothing.
std::string ReplaceAll(std::string text, const std::string& find, const std::string& replacement);

// As ReplaceAll, but an occurrence is replaced only when it ends the text or is followed by one of
// "+-*^/!|& ,()@#="; the character in front of it is not examined.
std::string ReplaceToken(std::string text, const std::string& find, const std::string& replacement);

// For "GRP_12": name part "GRP", index part "12", index number 12. Without a '_' (or with one at
// the end) the name part is the text before it or the whole word, the index part "0" and the
// number 0; an empty word gives empty parts and 0.
std::string GetNamePart(const std::string& word);
std::string GetIndexPart(const std::string& word);
int GetIndexNumber(const std::string& word);

// How ParseIndexRange read its text: no brackets, "name[to]" or "name[from:to]".
enum IndexRangeKind { kNoIndex = 0, kSingleIndex = 1, kIndexRange = 2 };

// Reads "Sig[2:5]" as name "Sig", from 2, to 5, kind 2 and "Sig[5]" as "Sig", 0, 5, kind 1.
// Without a '[' after the first character and a ']' behind it, returns the whole text with kind 0
// and leaves from and to as they were.
std::string ParseIndexRange(const std::string& text, int& from, int& to, int& kind);

}  // namespace lumavert::fe
