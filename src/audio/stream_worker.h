// The one thread that decodes ahead for every streamed sound.
#pragma once

#include <memory>

namespace tovrak::audio {

class StreamedSource;

bool StartStreamWorker(); // false when its thread cannot start
// Joins the thread; it lets go of the sources whose sounds are gone.
void StopStreamWorker();
void AddStreamedSource(std::shared_ptr<StreamedSource> source);
// Any thread, never blocks: a source wants decoding soon.
void WakeStreamWorker();

} // namespace tovrak::audio
