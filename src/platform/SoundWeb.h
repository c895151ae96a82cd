#pragma once
// What a page host needs of the Web Audio sound layer beyond SoundLayer.h.
//
// A page cannot wait: the browser decodes a file only between animation frames, so a stream whose
// file is not decoded yet stays SoundOpening for as long as one frame runs. A host that waits for
// the open state inside a frame (as the show's playStream does) prepares every file it will open
// first; opening a prepared file is then ready (or failed, with its error) at once.

// Starts decoding `fileName` (a path in the page's file system) into the layer's store of decoded
// sounds. The store belongs to the page: soundLayerShutdown leaves it as it is. A file that is
// missing or that the browser cannot decode is remembered with its error code.
void prepareWebSound(const char* fileName);

// The number of prepared files that the browser is still decoding.
int webSoundsPreparing();
