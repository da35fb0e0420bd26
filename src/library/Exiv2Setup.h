#pragma once

// Makes exiv2 ready once per process before any picture's metadata is read
// or written: its messages muted, and its XMP parser told to serialise
// itself, since pictures are read and sidecars written on several threads.
namespace Exiv2Setup {
void prepare();
}
