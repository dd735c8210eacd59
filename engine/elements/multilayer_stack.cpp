#include "engine/elements/multilayer_stack.h"

#include <string>
#include <vector>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/dielectric_tensor.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/option_answers.h"

namespace lumavert {
namespace {

// Shows a message that prints the stack's LAMBDA; the resident system keeps its own.
void ShowWithStackLambda(EngineContext& context, int id, float lambda) {
  context.stack.LAMBDA = lambda;
  ShowMessage(context, id);
}

void ClearDialogue(EngineContext& context) {
  if (context.io.console != nullptr) context.io.console->Clear(Window::kDialogue);
}

void WriteDialogue(EngineContext& context, const std::string& record) {
  if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
}

float AskLambda(EngineContext& context) {
  const float lambda = ReadReal(
      context,
      {.prompt = "\n     The layer-thicknesses you are about to enter will be normalized by\n"
                 "     the vacuum wavelength of the light. Enter the vacuum wavelength in\n"
                 "     desired units (LAMBDA): ",
       .echo = "Normalize by LAMBDA",
       .check = [](const float& v) { return v > 0; },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("The vacuum wavelength LAMBDA is not positive")});
  ShowWithStackLambda(context, 1120, lambda);
  if (lambda != 1.0f && (context.modes.INTERACTIVE || context.modes.STEP)) {
    ShowWithStackLambda(context, 1122, lambda);
  }
  return lambda;
}

float AskSubstrate(EngineContext& context) {
  const float nsub =
      ReadReal(context, {.prompt = "\n     Enter substrate's refractive index (Nsub): ",
                         .echo = "Nsub",
                         .check = [](const float& v) { return v >= 1; },
                         .checkFileValues = true,
                         .onFileRefusal =
                             [](EngineContext& c) {
                               ShowMessage(c, 1059);
                               EndSession(c);
                             }});
  LogValues(context,
            "5X, \"Substrate:\", 8X, \"(n,k)= (\", F10.6, \", 0.000000)\", /, 19X, "
            "\"Thickness= Infinite\"",
            {nsub});
  return nsub;
}

// The count of layers, or -1 when a typed count is above what the stack tables hold.
int AskLayerCount(EngineContext& context) {
  const int layer = context.sizes.LAYER;
  int count = ReadInteger(context, {.prompt = "\n     How many layers? ",
                                    .echo = "Number of layers",
                                    .echoFormat = "I2",
                                    .check = [](const int& n) { return n >= 0; }});
  if (count < 0) count = 0;
  if (count <= layer) return count;
  if (context.modes.INTERACTIVE) {
    ShowMessage(context, 100);
    return -1;
  }
  RefuseCommandValue(context, "A stack of " + std::to_string(count) + " layers (at most " +
                                  std::to_string(layer) + ")");
}

char AskType(EngineContext& context, int layer) {
  const std::string number = FormatRecord("I2.2", {layer});
  std::string type;
  const auto known = [&type](const std::string& answer) {
    type = answer;
    return answer.size() == 1 && std::string("ABCDE").find(answer[0]) != std::string::npos;
  };
  ReadKeyword(context,
              {.prompt = "\n     Layer#" + number + ": Material type (A,B,C,D,E): ",
               .echo = "Layer#" + number + "      Type (A-E)",
               .echoFormat = "A1",
               .check = known,
               .checkFileValues = true,
               .onFileRefusal =
                   [&type](EngineContext& c) {
                     RefuseCommandValue(c,
                                        "Unknown material type \"" + type + "\" (A to E expected)");
                   }},
              1);
  return type[0];
}

// The pair of one element: prompt, echo name and log line.
std::complex<float> AskElement(EngineContext& context, char type, std::string_view name, bool first,
                               int layer) {
  std::string prompt, echo, log;
  const std::string element(name);
  if (type == 'A') {
    prompt = "Enter n,k: ";
    echo = "n,k";
    log = "/, /, 5X, \"Layer#\", I2, \":\", 7X, \"(n,k)= (\", F10.6, \",\", F10.6, \")\"";
  } else if (type == 'B') {
    prompt = "Enter Real(E),Imag(E): ";
    echo = "Real(E),Imag(E)";
    log = "/, /, 5X, \"Layer#\", I2, \":\", 11X, \"E= (\", F10.6, \",\", F10.6, \")\"";
  } else {
    prompt = "Enter Real(" + element + "),Imag(" + element + "): ";
    echo = "Real(" + element + "),Imag(" + element + ")";
    if (type == 'D') {
      log = first ? "/, /, 5X, \"Layer#\", I2, \": EXX=EYY=EZZ= (\", F10.6, \",\", F10.6, \")\""
                  : "18X, \"" + element + "=-E" + element.substr(2, 1) + element.substr(1, 1) +
                        "= (\", F10.6, \",\", F10.6, \")\"";
    } else {
      log = first ? "/, /, 5X, \"Layer#\", I2, \":\", 9X, \"" + element +
                        "= (\", F10.6, \",\", F10.6, \")\""
                  : "23X, \"" + element + "= (\", F10.6, \",\", F10.6, \")\"";
    }
  }
  const auto [re, im] =
      ReadRealPair(context, {.prompt = (first ? "\n     " : "     ") + prompt, .echo = echo});
  if (first) {
    LogValues(context, log, {layer, re, im});
  } else {
    LogValues(context, log, {re, im});
  }
  return {re, im};
}

float AskThickness(EngineContext& context) {
  const float d =
      ReadReal(context, {.prompt = "\n     Layer thickness (in the same units as lambda): ",
                         .echo = "Thickness",
                         .check = [](const float& v) { return v >= 0; },
                         .checkFileValues = true,
                         .onFileRefusal = CommandValueRefusal("A negative layer thickness")});
  LogValues(context, "17X, \"Thickness=\", F15.6", {d});
  return d;
}

bool InAngleRange(const std::array<float, 3>& a) {
  return a[0] >= 0 && a[0] <= 180 && a[1] >= 0 && a[1] <= 360 && a[2] >= 0 && a[2] <= 360;
}

void PrintTensor(EngineContext& context, int layer, const DielectricTensor& eps) {
  std::vector<FortranValue> values = {layer};
  for (const ComplexD& e : eps.e) {
    values.push_back(e.real());
    values.push_back(e.imag());
  }
  const FormattedOutput out = FormatRecords(
      "/, 20X, \"New dielectric tensor for layer \", I2, /, 20X, 34(\"*\"), /, "
      "3(10X, 3(\"(\", F8.2, \",\", F8.2, \")\", 2X), /)",
      values);
  for (const std::string& record : out.records) WriteDialogue(context, record);
}

// The Euler angles of the axes a layer's tensor was given in; rotates the tensor unless they
// name no turn.
void AskRotation(EngineContext& context, int layer, DielectricTensor& eps) {
  std::array<float, 3> angles = {0, 0, 0};
  bool rotate = true;
  if (context.modes.INTERACTIVE) {
    rotate = ReadKeyword(context,
                         {.prompt = "\n     Rotate coordinates of dielectric tensor (Y/N)? ",
                          .check = IsOneOf("YN")},
                         1) == "Y";
    if (rotate && context.modes.ATTENDED) ShowMessage(context, 22);
  }
  if (rotate) {
    angles = ReadRealTriple(
        context, {.prompt = "\n     Euler angles Theta(0-180),Phi(0-360),Psi(0-360): ",
                  .check =
                      [&context](const std::array<float, 3>& a) {
                        return context.modes.INTERACTIVE ? InAngleRange(a)
                                                         : a[0] >= 0 && a[0] <= 180;
                      },
                  .checkFileValues = true,
                  .onFileRefusal = CommandValueRefusal("An Euler angle Theta outside 0 to 180")});
  }
  const auto [theta, phi, psi] = angles;
  if (theta != 0 || psi != 0) {
    eps = RotateDielectricTensor(eps, theta, phi, psi);
    PrintTensor(context, layer, eps);
    LogValues(context,
              "/, 14X, 44(\"_\"), /, 18X, \"Euler angles of rotated coordinates:\", /, 14X, "
              "\"(Theta=\", F8.3, 2X, \"Phi=\", F8.3, 2X, \"Psi=\", F8.3, \")\", /, 14X, 44(\"_\")",
              {theta, phi, psi});
    if (context.modes.INTERACTIVE) ShowMessage(context, 100);
  }
  WriteEchoLine(context, "Euler Theta,Phi,Psi", "1P, 3G15.7", {theta, phi, psi});
}

void AskLayer(EngineContext& context, int layer, StackDefinition& stack) {
  if (context.modes.STEP) {
    ShowMessage(context, 100);
    ClearDialogue(context);
  } else if (context.modes.INTERACTIVE) {
    ClearDialogue(context);
    ShowMessage(context, 1051);
  }
  const char type = AskType(context, layer);
  std::vector<std::complex<float>> values;
  bool first = true;
  for (std::string_view name : MaterialElementNames(type)) {
    values.push_back(AskElement(context, type, name, first, layer));
    first = false;
  }
  DielectricTensor eps = MaterialTensor(type, values);
  const float d = AskThickness(context);
  stack.tables.THICKTAB.push_back(static_cast<double>(d) / stack.LAMBDA);
  if (type == 'C' || type == 'D' || type == 'E') AskRotation(context, layer, eps);
  stack.tables.EPSTAB.push_back(eps);
}

float AskIncidence(EngineContext& context) {
  const float nviron = context.beamst.NVIRON;
  const float ninc =
      ReadReal(context, {.prompt = "\n     Refractive index of medium of incidence (Ninc): ",
                         .echo = "Ninc",
                         .check =
                             [&context, nviron](const float& v) {
                               if (v >= nviron) return true;
                               if (context.modes.INTERACTIVE) ShowMessage(context, 1022);
                               return false;
                             },
                         .checkFileValues = true,
                         .onFileRefusal =
                             [](EngineContext& c) {
                               ShowMessage(c, 1024);
                               EndSession(c);
                             }});
  LogValues(context, "/, 5X, \"Medium of incidence: (n,k)= (\", F10.6, \", 0.000000)\"", {ninc});
  return ninc;
}

}  // namespace

int DefineMultilayerStack(EngineContext& context, StackDefinition& stack) {
  stack = StackDefinition{};
  stack.LAMBDA = AskLambda(context);
  stack.Nsub = AskSubstrate(context);
  stack.tables.EPSTAB.push_back(IsotropicTensor(double{stack.Nsub} * stack.Nsub));
  const int count = AskLayerCount(context);
  if (count < 0) return 1;
  stack.tables.NLAY = count;
  for (int layer = 1; layer <= count; ++layer) AskLayer(context, layer, stack);
  if (count > 0) {
    if (context.modes.STEP) ShowMessage(context, 100);
    ClearDialogue(context);
  }
  stack.Ninc = AskIncidence(context);
  stack.tables.EPSTAB.push_back(IsotropicTensor(double{stack.Ninc} * stack.Ninc));
  if (context.modes.STEP) ShowMessage(context, 100);
  return 0;
}

}  // namespace lumavert
