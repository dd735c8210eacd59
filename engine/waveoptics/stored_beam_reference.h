// Reference twins of the stored-beam file's two engine paths: the beam packed into a StoredBeam
// and written from there, and a read StoredBeam copied into the engine. SaveEngineBeam and
// LoadStoredBeam (stored_beam.h) do the same straight between the arrays and the file; the engine
// never calls these, and the tests check that both ways give the same bytes and the same beam. A
// fault found here is mended in the engine's path first. Defined in stored_beam.cpp, beside the
// record layout they share.
#pragma once

#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert::reference {

// The present beam of the engine as SaveEngineBeam stores it.
StoredBeam CaptureStoredBeam(const EngineContext& context);

// Writes the file of a StoredBeam whole (temporary name, then renamed into place). Throws
// FileError, also for an array that does not fit its mesh.
void WriteStoredBeam(const std::filesystem::path& path, const StoredBeam& beam);

// Makes a read beam the engine's, as LoadStoredBeam does. beam must come from ReadStoredBeam
// with the engine's NDIM.
void CommitStoredBeam(EngineContext& context, const StoredBeam& beam);

}  // namespace lumavert::reference
