// Straightforward versions of the tree layouts, written as the algorithms
// read (every box scanned for every box, walks over plain queues), working
// on the current document's box records. The fast layouts must give the
// same coordinates.
#pragma once

namespace q::oracle {

void Waterfall();
int TopToBottom();
int LeftToRight();  // includes moving the first box clear of the others
void LeftToRightCompact();
int HourglassTopToBottom(bool reverse);
int HourglassLeftToRight(bool reverse);
int SiblingsTopToBottom();
int SiblingsLeftToRight();

}  // namespace q::oracle
