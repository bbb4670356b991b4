// The one thread that decodes ahead for every streamed sound.
#pragma once

#include <memory>

namespace tovrak::audio {

class StreamedSource;

void StartStreamWorker();
// Joins the thread and lets go of every source it held.
void StopStreamWorker();
void AddStreamedSource(std::shared_ptr<StreamedSource> source);
// Any thread, never blocks: a source wants decoding soon.
void WakeStreamWorker();

} // namespace tovrak::audio
