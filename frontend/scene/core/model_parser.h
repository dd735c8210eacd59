// CModelParser: the reader of model files ("*.m3d"). A model file is plain text, one statement a
// line: the first blank-separated token is the keyword (exact and case-sensitive), the others its
// arguments; a token may be quoted with ' or " to hold blanks. Parameter declarations (int, bool,
// leng, double, string, file, enum, vertex, vertexarray), the function condition (sfc), the
// rebuild-on-change mark (roc), command-file groups and lines (dgrp, ppost, dlin), the model's
// name (mm) and the function calls by their aliases turn into calls on a CModel3D. "!" and ";"
// start comments. A bad line is logged with its line number (the line of the file, as an editor
// counts it) and skipped; reading goes on, and the lines with errors are kept for the caller.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumavert::fe {

class CModel3D;

// A line of a model file that gave errors: its number in the file and what was logged for it.
struct ModelLineFault {
  int line = 0;
  std::vector<std::string> errors;
};

class CModelParser {
 public:
  CModelParser();

  // Reads the file at `path` into `model`: 0, or 1 when it cannot be opened (after the message
  // box "Can't open file <path>").
  int LoadModelFile(CModel3D& model, const std::string& path);
  // Parses the stored lines of the last file in order, noting each line that logged an error,
  // whether the parser reported it or the model operation the line called.
  void ParseLines(CModel3D& model);
  // Parses one line: 0 when it was accepted or ignored, 1 when the parser reported it. Problems
  // found by the model operation a line calls are logged there and leave the result 0.
  int ParseModelLine(const std::string& line, CModel3D& model);

  // Keeps the lines that are not empty once trimmed of blanks (tabs stay) as the lines to parse,
  // each with its number among all of `lines`, so that messages name the line an editor shows.
  // Forgets the faults of the last file.
  void SetLines(const std::vector<std::string>& lines);
  // The lines of the last file read that logged errors, in file order.
  const std::vector<ModelLineFault>& Faults() const { return faults_; }

 private:
  void BuildMnemonicMap();
  int ParseDeclaration(const std::string& keyword, const std::vector<std::string>& args,
                       CModel3D& model, bool& handled);
  int ParseFunctionCall(int id, const std::string& alias, const std::vector<std::string>& args,
                        CModel3D& model);
  int ReportWrongCount(const std::string& keyword, int count, const CModel3D& model) const;
  // Logs, as a fault of its line, every parameter a command-file line names that the file never
  // declares.
  void CheckLineParameters(CModel3D& model);

  struct NumberedLine {
    int number;
    std::string text;
  };

  int currentLine_ = 0;
  std::vector<NumberedLine> lines_;
  std::vector<ModelLineFault> faults_;
  std::vector<std::pair<int, std::string>> lineParameters_;  // (file line, name) of each dlin
  std::unordered_map<std::string, int> aliases_;
};

}  // namespace lumavert::fe
