// web/page/pieces.js -- which pieces of the face a story's text needs. The build cuts the face into
// pieces of characters and tells the page which piece holds the character of each code of code page
// 932 (page-facts.js's kFace, from web/cut_face.py); the player draws each character from the piece
// that holds it. No DOM: Node tests it as it is.

const kNone = -1;
const kLead = -2;
// The text is walked this many bytes at a time, the page's thread given back between: a script of
// 128 MiB takes a few hundred milliseconds in all and never holds up the page for long.
const kBytesAtOnce = 4 * 1024 * 1024;

// The table as look-ups: the piece of each single byte (kNone, or kLead for a lead byte), and of
// each lead and trail byte pair at lead * 256 + trail.
const lookups = new WeakMap();
function lookUp(table) {
  if (!lookups.has(table)) {
    const pieceOf = (row, at) => (at < row.length ? table.digits.indexOf(row[at]) : kNone);
    const single = new Int8Array(256).map((_, byte) => (byte in table.pairs ? kLead : pieceOf(table.single, byte)));
    const pairs = new Int8Array(256 * 256).fill(kNone);
    for (const [lead, row] of Object.entries(table.pairs)) {
      for (let trail = 0; trail < row.length; trail += 1) pairs[Number(lead) * 256 + trail] = pieceOf(row, trail);
    }
    lookups.set(table, { single, pairs });
  }
  return lookups.get(table);
}

// The pieces of the face that a script's lines can show, as its bytes come in pieces (add), in
// order (pieces()); the first piece, with the everyday characters, always among them. The text is
// walked as the player keeps its lines: split at line feeds, without carriage returns, a lead byte
// taking the byte after it, a lead byte that ends a line standing alone (no character).
export class ScriptPieces {
  constructor(table) {
    this.lookup = lookUp(table);
    this.needed = new Uint8Array(table.digits.length);
    this.needed[0] = 1;
    this.lead = kNone;
  }

  // The next bytes of the script; the page's thread is given back every few MiB.
  async add(bytes) {
    const { single, pairs } = this.lookup;
    const { needed } = this;
    let { lead } = this;
    for (let start = 0; start < bytes.length; start += kBytesAtOnce) {
      if (start > 0) await new Promise((resolve) => { setTimeout(resolve, 0); });
      const end = Math.min(bytes.length, start + kBytesAtOnce);
      for (let i = start; i < end; i += 1) {
        const byte = bytes[i];
        if (byte === 0x0d) continue;
        let piece = kNone;
        if (lead !== kNone && byte !== 0x0a) {
          piece = pairs[lead * 256 + byte];
          lead = kNone;
        } else if (byte === 0x0a) {
          lead = kNone;
        } else if (single[byte] === kLead) {
          lead = byte;
        } else {
          piece = single[byte];
        }
        if (piece >= 0) needed[piece] = 1;
      }
    }
    this.lead = lead;
  }

  pieces() {
    return [...this.needed.keys()].filter((piece) => this.needed[piece]);
  }
}

// The numbers of the pieces that the lines of `script` (the bytes of dat/story.txt, or null) can
// show, in order, as ScriptPieces finds them.
export async function piecesFor(table, script) {
  const walk = new ScriptPieces(table);
  if (script) await walk.add(script);
  return walk.pieces();
}
