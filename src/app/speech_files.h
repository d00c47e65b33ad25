// The sound files of a new installation's "sounds" folder, spoken by the Thai voice of espeak-ng
// when this machine has it: the numbers NSOUND speaks (Number00.wav ... Number22.wav) and the
// cues TSOUND plays (TSound01.wav ... TSound29.wav, those in use).
#pragma once

#include <ostream>
#include <string>

namespace app {

// Writes the files into folder (existing files are kept). Returns how many were written; 0 and a
// line in the log when there is no speech synthesiser.
int writeSpeechFiles(const std::string& folder, std::ostream& log);

}  // namespace app
