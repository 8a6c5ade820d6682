// web/page/pieces.js -- which pieces of the face characters need. The build cuts the face into
// pieces of characters and tells the page which piece holds the character of each code of code page
// 932 (page-facts.js's kFace, from web/cut_face.py); the player draws each character from the piece
// that holds it, and asks the page for the pieces its story's lines need (Module.face, player.js).
// No DOM: Node tests it as it is.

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

// The numbers of the pieces that hold the characters `codes` (a single byte as itself, a pair as
// lead * 256 + trail, as the player lists them), in order, each once.
export function piecesOfCodes(table, codes) {
  const { single, pairs } = lookUp(table);
  const needed = new Set();
  for (const code of codes) {
    const piece = code < 256 ? single[code] : pairs[code];
    if (piece >= 0) needed.add(piece);
  }
  return [...needed].sort((a, b) => a - b);
}

// The page's early guess at the pieces a script needs, fetched while the player loads: the pieces of
// every character its bytes hold, read as code page 932 text (a lead byte takes the byte after it),
// as the bytes come in pieces (add), in order (pieces()); the first piece, with the everyday
// characters, always among them. The player asks for what the guess missed itself, once it has read
// the script.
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
        let piece = kNone;
        if (lead !== kNone) {
          piece = pairs[lead * 256 + byte];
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

// The numbers of the pieces ScriptPieces guesses for `script` (the bytes of dat/story.txt, or null).
export async function piecesFor(table, script) {
  const walk = new ScriptPieces(table);
  if (script) await walk.add(script);
  return walk.pieces();
}
