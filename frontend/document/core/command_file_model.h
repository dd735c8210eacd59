// CCommandFileModel: the text model of one command file. It writes a whole COMMAND.DAT from a
// scene's objects (header, one block per object written by the object's model, trailer with the
// global $-lines and QUIT), reads a command file back into objects, builds objects from a pasted
// block of lines and reads the wavelength that a file's header announces.
//
// Lines are held without terminators and written with LF; files with LF, CR-LF or CR line ends
// read alike. Numbers are written in the C locale. The date of the header comes from an
// injectable clock, so tests get fixed files.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "frontend/base/core/script_text.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {

class CMesh;
class CModelLibrary;
class CObjectList;

class CCommandFileModel {
 public:
  using Clock = std::function<std::time_t()>;

  CCommandFileModel();
  virtual ~CCommandFileModel() = default;

  void SetUnit(const std::string& unitText) { unit = unitText; }

  // Regenerates the whole file into `text` (the model's own script when null): header, every
  // object's block in list order with lengths in `unitText`, trailer.
  void BuildLines(CObjectList& objects, const std::string& unitText, CScriptText* text);
  // 20 lines for engine version 79 (with the MAKE syntax line), 18 for 77, and the header's
  // remarks (with a blank remark line after them) below the title box.
  void WriteHeader(CScriptText* text);
  // Takes the remarks of the header [0, end) of `text` as the header's remarks: every remark
  // line but the title box ("@@"), the separator, the "Syntax of $ commands" line and blank
  // lines in front of and behind them, so that a header written by WriteHeader gives its
  // remarks back unchanged. The end is the start of the first block (the whole text without one)
  // when negative.
  void CollectHeaderRemarks(const CScriptText& text, int end = -1);
  // The global $-lines (an empty "$#" line is added to a list without one and kept), the QUIT
  // line and the closing line.
  void WriteTrailer(CObjectList& objects, CScriptText* text);
  // Builds the lines and writes them through a temporary file renamed into place. On failure the
  // old file stays, the box "Can't write file <path>" with the reason (WriteFailureReason) and
  // "Nothing was saved." is shown, the reason is kept for the log (LastWriteFailure) and the
  // result is false.
  bool WriteFile(const std::string& path, CObjectList& objects);
  // Why the last WriteFile failed; empty after one that succeeded or when nothing explains it.
  const std::string& LastWriteFailure() const { return lastWriteFailure_; }
  // Reads the file into the model's script and builds its objects; "Can't open file <path>" and
  // false when it cannot be read. `skipped` (when given) receives the keys of the blocks that
  // gave no object.
  bool ReadFile(const std::string& path, CModelLibrary& library, CObjectList& objects,
                std::vector<std::string>* skipped = nullptr);
  // 1 when one of the first ten lines announces a wavelength ("Wavelength: <number> <unit>"),
  // 0 when none does, -1 when the file cannot be opened (outputs unchanged). The unit is set
  // from " mm ", " um " or " nm " on the examined line even when its number is not valid.
  static int ReadWavelength(const std::string& path, double& wavelength, std::string& unitText);

  // Builds one object per block of `text` (the own script when null) in text order, then takes
  // the $-lines after the last block as the list's global $-lines. A block whose key has no
  // model is skipped with its log line; a last block that no QUIT line closes ends at the end of
  // the text (logged as missing QUIT). A block that does not fit into a full list is skipped
  // too, the limit told once, or, with `holdBeyondLimit`, kept as typed behind the last object's
  // block (the limit told once unless told already for them). Returns the keys of the skipped
  // blocks.
  std::vector<std::string> BuildObjectsFromScript(CModelLibrary& library, CObjectList& objects,
                                                  CScriptText* text, bool holdBeyondLimit = false);
  // The same for a pasted text, inserting behind `behind` (at the end when null) and appending
  // each new object's name to `names`; no $-lines are collected. Returns the number built.
  int BuildObjectsFromLines(CModelLibrary& library, CObjectList& objects, CScriptText* text,
                            CMesh* behind, std::vector<std::string>* names,
                            std::vector<std::string>* skipped = nullptr);
  // One object from the block [first, end) of `text`, behind `behind`; null (logged) when the key
  // has no model or the list is full.
  CMesh* BuildNewObject(CObjectList& objects, CModelLibrary& library, int first, int end,
                        const std::string& key, const std::string& subkey, const CScriptText& text,
                        CMesh* behind);
  // Replaces the list's global $-lines by the $-lines of `text` from `firstLine` up to the line
  // that holds "QUIT" after its first character, and the trailer's other lines (trailerLines,
  // linesAfterQuit) by those of `text`.
  void CollectDollarLines(CObjectList& objects, const CScriptText& text, int firstLine);

  CKeyRegistry keys;
  // Keys of the block that encloses the text read, whose own key line is no unknown block: the
  // system view reads the surfaces of a GEOP block, headed by that block's GEOP line.
  std::vector<std::string> enclosingKeys;
  CScriptText script;
  double wavelength = 1.0;   // millimetres, handed to every model built from the file
  std::string unit;          // shown in the header; empty means "mm"
  double modelFactor = 1.0;  // handed to every model built from the file
  int engineVersion = 79;    // 77 or 79: the engine the file is written for
  int objectDistance = 100;  // spacing of new objects
  Clock clock;               // the header's date; the current time by default
  // The texts of the header's remark lines (without "!" and "#"), kept from the file that was
  // read and written back below the title box.
  std::vector<std::string> headerRemarks;
  // The header's lines typed where nobody reads them (IsUnreadLine, or a $-line that names no
  // control word), as they stand; written below the remarks.
  std::vector<std::string> headerLines;
  // The lines between the header's separator line and the first block, as they stand (a block's
  // values whose key line was cut, a remark inserted there): written behind the separator.
  std::vector<std::string> headerTail;
  // The trailer's lines that its $-lines and QUIT line do not give, as read: remarks and lines
  // the engine passes over among the $-lines (each after the $-lines in front of it, never
  // behind the QUIT line), and every line behind the QUIT line as it stands (the closing line
  // is written behind them when they hold none).
  std::vector<PlacedBlockLine> trailerLines;
  std::vector<std::string> linesAfterQuit;
  // The trailer's key line as the script shows it when its QUIT was typed over (written as it
  // stands, named in Save's question); empty when the QUIT line is written anew.
  std::string typedQuitLine;

 private:
  struct BlockWalk {
    CMesh* previous = nullptr;
    std::vector<std::string>* names = nullptr;
    std::vector<std::string> skipped;
    int built = 0;
    int lastSearch = 0;  // where the search that found no further block began
    // The lines [heldFrom, heldEnd) of the blocks that came when the list was full: the object
    // above them writes them as they stand.
    int heldFrom = -1;
    int heldEnd = -1;
    bool holdBeyondLimit = false;  // else such blocks are skipped
    bool refusedAtLimit = false;   // a block was skipped for the limit
  };

 public:
  // The box that tells the list's limit was shown for the blocks held beyond it now.
  bool limitTold = false;
  // Shows that box unless it was shown for them already.
  void TellTheLimitOnce(const CObjectList& objects);

 private:
  // The blocks beyond the list's limit stay as typed behind the last object's block, and the
  // limit is told once.
  void HoldBlocksBeyondTheLimit(CObjectList& objects, const CScriptText& text, BlockWalk& walk);
  void BuildBlocks(CModelLibrary& library, CObjectList& objects, const CScriptText& text,
                   BlockWalk& walk);
  void BuildBlock(CModelLibrary& library, CObjectList& objects, const CScriptText& text, int first,
                  int end, const std::string& key, const std::string& subkey, BlockWalk& walk);
  void ReportUnknownBlocks(const CScriptText& text, BlockWalk& walk);

  std::string lastWriteFailure_;
};

// The option word of a line that opens a block whether or not a model knows it: a line in the
// key-line layout ("heading: WORD", the colon in column 25) that carries the front end's units
// field (the first value word, whatever it holds, "?" when there is none), the trailer's
// "End of session" line (its first value word, "?" when there is none), or a line that follows
// a blank "$" line (four capitals or digits). Empty for any other line.
// A key line whose key was blanked or deleted gives kBlankKeyWord.
// Nothing behind the QUIT line is read: a key line there opens no block.
std::string BlockWordOf(const CScriptText& text, int line);
// Whether a QUIT line (the trailer's key line, whatever its key) stands above line `line`.
bool BehindTrailerKeyLine(const CScriptText& text, int line);
inline constexpr const char* kBlankKeyWord = "?";
// Whether `line` is the closing line of a file ("!@@@...", as the front end and the engine write
// it behind the QUIT line).
bool IsClosingLine(const std::string& line);
// The heading of the trailer's QUIT line.
inline constexpr const char* kTrailerHeading = "End of session";
// Whether `line` is the trailer's key line: the key-line layout under the trailer's heading,
// whatever its value field holds.
bool IsTrailerKeyLine(const std::string& line);
// A line that holds QUIT (after its first character) and a character the QUIT line does not
// hold where it stands (typed in front, into its heading, over its blanks, behind its key):
// blanks moved or characters deleted alone leave the QUIT line, which is laid out anew.
bool HoldsTextTypedIntoTheQuitLine(const std::string& line);
// Line `line` of `text` is such a line, where the QUIT line stands (behind a $-line) or with the
// QUIT line's heading among what was typed, its heading no longer the QUIT line's (a word typed
// in front of it, into its heading, over its blanks or its letters): no QUIT line to the front end,
// which keeps it as typed and marked, the trailer's QUIT line coming back after it. The engine
// passes over it where no ':' stands within a column of column 25, refuses it where its ':'
// slipped one column (ValueMarkOneColumnOff), and ends the session there as at QUIT where its
// ':' stands in column 25 (Save's question then names it). Words typed behind the key leave the
// QUIT line, kept as typed.
bool IsDisplacedQuitLine(const CScriptText& text, int line);
// Such a line with its ':' still in column 25, which the engine reads as QUIT.
bool IsDisplacedQuitLineTheEngineReads(const CScriptText& text, int line);
// Whether line `line` of `text` is the QUIT line to the front end, a line of the trailer that
// holds QUIT and no text typed into it: no remark, no $-line (a word QUIT typed there stays as
// typed), no displaced QUIT line.
bool ReadsAsTheQuitLine(const CScriptText& text, int line);
// Such a line that its ':' left (deleted, or moved by a blank deleted in front of it): the QUIT
// line laid out anew, as the trailer writes it.
bool IsQuitLineToLayOutAnew(const CScriptText& text, int line);
// The field that ends a key line's value field with the units of the block's lengths.
inline constexpr const char* kUnitsField = "(Units=";
// A key line (the colon in column 25) put back into the fixed columns with its words as they
// stand: heading, key and units field as the front end writes a key line, or heading and value
// as it writes the QUIT line when there is no units field; the label behind '#' is kept. The
// line comes back unchanged when its words do not fit those columns.
std::string LayOutKeyLine(const std::string& line);

// What loading a model library does to a registry: every key is forgotten, then "QUIT" and each
// model's key (with its `secke` text as alias) are registered in the key style.
void RegisterModelKeys(CKeyRegistry& keys, CModelLibrary& library);
// The document's own: each key's headings (its models' key comments, "End of session" for
// QUIT), so that a value reading like a key is not taken for a key line (MatchKeyAt). The system
// view does without: its surfaces' kinds are words on the system's type lines.
void RegisterKeyHeadings(CKeyRegistry& keys, CModelLibrary& library);

}  // namespace lumavert::fe
