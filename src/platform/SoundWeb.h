#pragma once
// What a page host needs of the Web Audio sound layer beyond SoundLayer.h.
//
// A page cannot wait: the browser decodes only between animation frames, so a stream whose sound
// is not decoded far enough stays SoundOpening for as long as one frame runs. A host that waits
// for the open state inside a frame (as the show's playStream does) has the layer decode a file
// first, and opens it once webSoundState says it is ready; the open is then ready (or failed,
// with its error) at once.

// Starts decoding `fileName` (a path in the page's file system) whole into the layer's store of
// decoded sounds. The store belongs to the page: soundLayerShutdown leaves it as it is. A file
// that is missing or that the browser cannot decode is remembered with its error code.
void prepareWebSound(const char* fileName);

// Decodes `fileName` as its bytes arrive from a streamed fetch of the page (PageWeb.h), whose
// reader this registers: call it before the fetch starts. The sound is ready once its first half
// second is decoded; a stream of it plays on as the rest decodes, never decoding it all at once.
// A fetch that fails leaves it failed with "File not found" (unless some of it was ready).
void streamWebSound(const char* fileName);

// The number of files that prepareWebSound gave the browser and that it is still decoding.
int webSoundsPreparing();

enum class WebSoundState {
    Absent,   // neither prepared nor streamed
    Decoding, // not ready to open yet
    Ready,    // opens ready to play
    Failed,   // opens failed, with the error code of its failure
};
WebSoundState webSoundState(const char* fileName);
