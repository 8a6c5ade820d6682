// web/page/pieces.js -- which pieces of the face a story's text needs. The build cuts the face into
// pieces of characters and tells the page which piece holds the character of each code of code page
// 932 (page-facts.js's kFace, from web/cut_face.py); the player draws each character from the piece
// that holds it. No DOM: Node tests it as it is.

// The numbers of the pieces that the lines of `script` (the bytes of dat/story.txt, or null) can
// show, in order; the first piece, with the everyday characters, always among them. The text is
// walked as the player keeps its lines: split at line feeds, without carriage returns, a lead byte
// taking the byte after it, a lead byte that ends a line standing alone (no character).
export function piecesFor(table, script) {
  const needed = new Set([0]);
  const add = (row, at) => {
    const piece = at < row.length ? table.digits.indexOf(row[at]) : -1;
    if (piece >= 0) needed.add(piece);
  };
  let lead = null;
  for (const byte of script || []) {
    if (byte === 0x0d) continue;
    if (lead !== null && byte !== 0x0a) {
      add(table.pairs[lead], byte);
      lead = null;
    } else if (byte === 0x0a) {
      lead = null;
    } else if (byte in table.pairs) {
      lead = byte;
    } else {
      add(table.single, byte);
    }
  }
  return [...needed].sort((a, b) => a - b);
}
