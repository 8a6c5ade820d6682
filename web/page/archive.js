// web/page/archive.js -- why a story's archive cannot be read, and how long its reader may take: what
// the page says of the archive reader (archive-reading.js in the page's worker) without loading it.

// Why an archive cannot be read: 'damaged' (with the reader's own words), 'encrypted' (with the
// file's path below the story folder), 'noStory', 'severalStories' (the folders' names),
// 'tooManyFiles' (more than the player lists), 'unreadable' (the archive's bytes could not be had:
// with what the network or the file said), 'otherSite' (a published archive answered from another
// site), or 'tooSlow' (the reader did not answer in time).
export class ArchiveError extends Error {
  constructor(reason, detail = '') {
    super(detail ? `${reason}: ${detail}` : reason);
    this.reason = reason;
    this.detail = detail;
  }
}

// The longest the archive reader may work on one request of the page (the listing, or one read);
// time it spends waiting on the network does not count.
export const kRequestTimeLimit = 30 * 1000;
