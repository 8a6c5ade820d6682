// web/page/words.js -- every word the page says, in Japanese and in English: one table per language
// with the same keys, the choice of language, and the English line for each message the player
// itself shows (in Japanese) in its boxes. No DOM: Node tests it as it is, and the build copies the
// words that must work without the page's modules (index.html's fallback messages, the manifests'
// descriptions) out of it (web/localise.mjs).
//
// A word is text with {name} placeholders; `code` marks a name the page shows as code. A word that
// counts something is one text for each plural form the language has (Intl.PluralRules: 'one',
// 'other', ...), with `count` naming the value it counts.

export const kLanguages = ['ja', 'en'];

export const kWords = {
  ja: {
    // What the page is, for the manifest and the page's description.
    description: 'Vestrel はブラウザーで絵物語を再生します。物語のフォルダーか zip、LHA を選び、クリックでページをめくります。',
    // The start screen.
    intro: 'Vestrel は物語を再生します。文の添えられた絵を 1 ページずつ表示します。絵やその周りをクリックかタップ、' +
      'またはスペースキー、Enter キー、→ キーでページをめくります。',
    keys: 'キー: スペース、Enter、→、Page Down、ホイールを手前に回すと次のページ。←、Page Up、Backspace で前のページ。' +
      '↑、H、ホイールを奥に回すとこれまでの文章（ページ番号でそのページに戻れます。← → でページを選び Enter）。' +
      'A で自動でめくる（もう一度 A、クリック、キーで止まります）。V で読み上げ。',
    touch: 'タッチ画面: 左へスワイプすると次のページ、右へスワイプすると前のページ。タップするたびに 1 ページめくるので、' +
      'ダブルタップでは 2 ページめくります。二本の指で絵を拡大でき、拡大中は一本の指で絵を動かせます（タップではページをめくります）。',
    choose: '物語を選んでください。`dat` フォルダーを含むフォルダー、その `dat` フォルダーのファイル、' +
      'またはそのどちらかをまとめた `.zip` や `.lzh` を選べます。フォルダーやアーカイブをこのページにドロップしても再生できます。',
    playSample: 'サンプルの物語を再生',
    chooseFolder: '物語のフォルダーを選ぶ',
    chooseFiles: 'dat のファイルを選ぶ',
    chooseZip: '.zip / .lzh を選ぶ',
    note: '物語はこの端末の上で、置かれている場所からこのページが読み、どこにも送りません。',
    offlineReady: 'このページはオフラインでも使えます。',
    offlineFailed: 'このサイトはページのファイルを変えて送っているため、オフライン用に保存できませんでした。' +
      'オンラインでは再生できます。',
    // The switch to the other language, in that language.
    otherLanguage: 'English',
    // When the page's scripts cannot run.
    fromFile: 'このページは端末上のファイルとして開かれたため、ブラウザーがスクリプトを実行しません。' +
      'Vestrel はウェブサーバーから再生します。フォルダーをサーバーに公開するか（README に手順があります）、' +
      '"bash scripts/web.sh --serve" を実行して表示されるアドレスを開いてください。',
    notLoaded: 'このページのスクリプトを読み込めませんでした。ページを再読み込みしてください。' +
      '繰り返し起きる場合は、.js ファイルを text/javascript として送るようサイトの作者に伝えてください（README に手順があります）。',
    tooOld: 'このブラウザーは古いため、物語を再生できません。最新の Firefox、Chrome、Edge、Safari をお試しください。',
    noScript: 'Vestrel で物語を再生するには JavaScript が必要です。',
    noWebAssembly: 'このブラウザーは Vestrel に必要な WebAssembly を実行できません。最新の Firefox、Chrome、Edge、Safari をお試しください。',
    unreadable: '物語を読み込めませんでした。（{detail}）',
    unlisted: '物語のファイルの一覧を読めませんでした。もう一度お試しください。',
    // Loading.
    loadingTitle: '物語を準備しています',
    cancel: 'キャンセル',
    program: 'プレーヤー',
    face: 'フォント',
    story: '物語',
    waiting: '待機中',
    received: '{received} 受信',
    receivedOf: '{received} / {total}',
    unpacking: '展開中: {received} / {total}',
    ready: '完了',
    failed: '失敗',
    // Continue where the reader stopped.
    continueTitle: '前回の続きから読みますか？',
    continueDetail: { count: 'turned', other: 'この物語は前回 {turned} ページめくったところで止まっています。' },
    continueFrom: '{page} ページから続ける',
    startOver: '最初から読む',
    // The stage.
    stageTitle: '物語を読んでいます',
    picture: '物語の絵。クリック、タップ、スペースキーでページをめくります',
    pageLines: 'このページの文',
    menu: 'メニュー',
    backToStart: '最初の画面に戻る',
    backPage: '前のページ',
    auto: '自動でめくる',
    autoPace: 'めくる速さ',
    'autoPace.slow': 'ゆっくり',
    'autoPace.normal': 'ふつう',
    'autoPace.fast': 'はやい',
    autoMark: '自動',
    fullscreen: '全画面表示',
    leaveFullscreen: '全画面表示を終了',
    history: 'これまでの文章',
    stillPictures: '静止画で表示',
    textSize: '絵の下の文字の大きさ',
    textSizeChoice: '{size} ピクセル',
    readAloud: '読み上げ',
    noJapaneseVoice: '読み上げ（このブラウザーには日本語の音声がありません）',
    voice: '音声',
    rate: '速さ',
    rateChoice: '{rate} 倍',
    historyTitle: 'これまでの文章',
    historyPage: '{page} ページ',
    historyEmpty: 'まだページが表示されていません。',
    historyHint: 'ページ番号を押すと、そのページに戻ります。',
    historyLeftOut: { count: 'pages', other: 'これより前の {pages} ページは載せていません。' },
    close: '閉じる',
    noText: '文のない絵のページ',
    boxOk: 'OK',
    // The end.
    ended: '物語が終わりました。',
    stopped: 'プレーヤーが停止しました。',
    exitCode: 'プレーヤーは終了コード {code} で停止しました。',
    wentWrong: '問題が発生しました: {detail}',
    playAgain: 'もう一度再生',
    chooseAnother: 'ほかの物語を選ぶ',
    dropHint: '物語のフォルダーか zip、LHA（.lzh）をドロップすると再生します',
    updateReady: 'Vestrel の新しいバージョンを利用できます。',
    reload: '再読み込み',
    notNow: 'あとで',
    // The player and the font.
    programUnreachable: 'プレーヤーをダウンロードできませんでした。接続を確認して、もう一度お試しください。（{detail}）',
    programStatus: 'プレーヤーをダウンロードできませんでした（サイトの応答: {status}）。しばらくしてからお試しください。',
    scriptRefused: 'プレーヤーのスクリプトを読み込めませんでした（{detail}）。ページを再読み込みしてください。' +
      '繰り返し起きる場合は、.js ファイルを text/javascript として送るようサイトの作者に伝えてください。',
    programRefused: 'このブラウザーではプレーヤーを起動できませんでした（{detail}）。ページを再読み込みしてください。' +
      '繰り返し起きる場合は、最新の Firefox、Chrome、Edge、Safari をお試しください。',
    faceUnreachable: 'フォントをダウンロードできませんでした。接続を確認して、もう一度お試しください。（{detail}）',
    faceStatus: 'フォントをダウンロードできませんでした（サイトの応答: {status}）。しばらくしてからお試しください。',
    // The story.
    noFiles: '選んだものにファイルがありません。',
    noStory: 'ここには物語がありません。物語のフォルダーには dat/story.txt があります。選んだものには、' +
      'その最上位にも一つ下のフォルダーにもありません。',
    severalStories: '選んだものには複数の物語があります（{names}）。そのうち一つを選んでください。',
    tooManyFiles: 'この物語はファイルの数が多すぎるため再生できません。プレーヤーが一覧にできるファイルの数を超えています。',
    fileOverLimit: 'サイトは {address} を長さを示さずに送ってきました。長さの分からないファイルは {limit} まで読みますが、' +
      'これはそれを超えています。',
    notZip: 'このファイルは zip でも LHA でもありません。.zip か .lzh のファイルか、物語のフォルダーそのものを選んでください。',
    damagedZip: 'このアーカイブは壊れているため読めません（{detail}）。',
    unsupportedZip: 'このアーカイブは、このページが読めない形式を使っています（{detail}）。' +
      'パスワードなしで物語のフォルダーを zip にまとめ直してください。',
    zipTooSlow: {
      count: 'seconds',
      other: 'このアーカイブを読む一つの手順に {seconds} 秒以上かかったため、読むのをやめました。' +
        'このページが一つの手順に待つのはそこまでです。',
    },
    archiveUnreadable: 'アーカイブを読み続けられませんでした。接続かファイルを確認して、もう一度お試しください。（{detail}）',
    otherSite: 'このページは、同じサイトにある物語だけを再生します。別のサイトから届いた物語は再生しません。',
    fetchFailed: '物語 {address} を取得できませんでした（サイトの応答: {status}）。',
    storyUnreachable: '物語 {address} を取得できませんでした。サイトに接続できません。接続を確認して、もう一度お試しください。（{detail}）',
    browserSaid: 'ブラウザーの説明: {detail}',
    storyKept: 'この物語はオフラインでも読めるように保存しました。',
    storyNotKept: 'この物語は、このブラウザーが使わせてくれる保存領域より大きいため、オフライン用には保存していません。' +
      'オンラインで再生します。',
    storyKeepFailed: 'この物語をオフライン用に保存できませんでした。オンラインで再生します。',
    offlineNotSaved: 'オフラインのため、物語 {address} を読めません。この物語はオフライン用に保存されていません' +
      '（物語はオンラインで一度再生すると保存されます）。インターネットに接続して、もう一度お試しください。',
    // Why an archive cannot be read (archive.js's reason about one file).
    'archive.encrypted': '{path} はパスワードで保護されています。これには対応していません',
  },
  en: {
    description: 'Vestrel plays picture stories in the browser: pick a story folder, zip or LHA archive, and click through its pages.',
    intro: 'Vestrel plays a story: pictures with lines of text, page by page. Click or tap the picture or anywhere ' +
      'around it, or press Space, Enter or →, to turn the page.',
    keys: 'Keys: Space, Enter, →, Page Down or the wheel turned down show the next page; ←, Page Up or Backspace the ' +
      'page before; ↑, H or the wheel turned up the story so far, where a page\'s number goes back to that page ' +
      '(← and → choose one, Enter goes). A turns pages by themselves (A again, a click or a key stops them). V reads aloud.',
    touch: 'On a touch screen, swipe left for the next page and right for the page before. Every tap turns a page, ' +
      'so a double tap turns two. Two fingers zoom the picture; zoomed in, one finger moves it around (a tap still ' +
      'turns the page).',
    choose: 'Choose a story: the folder that holds its `dat` folder, the files of that `dat` folder, or a `.zip` or ' +
      '`.lzh` of either. You can also drop a folder or an archive anywhere on this page.',
    playSample: 'Play the sample story',
    chooseFolder: 'Choose a story folder',
    chooseFiles: 'Choose its files',
    chooseZip: 'Choose a .zip or .lzh',
    note: 'The story is read by this page on your device, where it lies, and sent nowhere.',
    offlineReady: 'The page also works offline now.',
    offlineFailed: 'This site changes the page\'s files on the way, so the page could not keep itself for offline use. ' +
      'It plays online.',
    otherLanguage: '日本語',
    fromFile: 'This page was opened from a file on this device, where browsers do not run its scripts. ' +
      'Vestrel plays from a web server: publish the folder on one (its README says how), or run ' +
      '"bash scripts/web.sh --serve" and open the address it prints.',
    notLoaded: 'This page could not load its scripts. Reload the page; if this happens again, tell the ' +
      'site\'s author that its server must send .js files as text/javascript (its README says how).',
    tooOld: 'This browser is too old to play a story: try a current Firefox, Chrome, Edge or Safari.',
    noScript: 'Vestrel needs JavaScript to play a story.',
    noWebAssembly: 'This browser cannot run WebAssembly, which Vestrel needs. Try a current Firefox, Chrome, Edge or Safari.',
    unreadable: 'The story could not be read. ({detail})',
    unlisted: 'The list of the story\'s files could not be read. Try again.',
    loadingTitle: 'Getting the story ready',
    cancel: 'Cancel',
    program: 'The player',
    face: 'The font',
    story: 'The story',
    waiting: 'Waiting',
    received: '{received} received',
    receivedOf: '{received} of {total}',
    unpacking: 'Unpacking: {received} of {total}',
    ready: 'Ready',
    failed: 'Failed',
    continueTitle: 'Continue where you stopped?',
    continueDetail: {
      count: 'turned',
      one: 'Last time you turned {turned} page of this story.',
      other: 'Last time you turned {turned} pages of this story.',
    },
    continueFrom: 'Continue from page {page}',
    startOver: 'Start from the beginning',
    stageTitle: 'Reading the story',
    picture: 'The story\'s picture: click, tap or press Space to turn the page',
    pageLines: 'The page\'s text',
    menu: 'Menu',
    backToStart: 'Back to the start',
    backPage: 'Previous page',
    auto: 'Turn pages by themselves',
    autoPace: 'Pace',
    'autoPace.slow': 'Slow',
    'autoPace.normal': 'Normal',
    'autoPace.fast': 'Fast',
    autoMark: 'Auto',
    fullscreen: 'Full screen',
    leaveFullscreen: 'Leave full screen',
    history: 'The story so far',
    stillPictures: 'Still pictures',
    textSize: 'Size of the text beneath the picture',
    textSizeChoice: '{size} px',
    readAloud: 'Read aloud',
    noJapaneseVoice: 'Read aloud (this browser has no Japanese voice)',
    voice: 'Voice',
    rate: 'Speed',
    rateChoice: '{rate}×',
    historyTitle: 'The story so far',
    historyPage: 'Page {page}',
    historyEmpty: 'No page has been shown yet.',
    historyHint: 'Choose a page\'s number to go back to that page.',
    historyLeftOut: {
      count: 'pages',
      one: 'The {pages} page before these is not listed.',
      other: 'The {pages} pages before these are not listed.',
    },
    close: 'Close',
    noText: 'A picture without text',
    boxOk: 'OK',
    ended: 'The story has ended.',
    stopped: 'The player stopped.',
    exitCode: 'The player stopped with exit code {code}.',
    wentWrong: 'Something went wrong: {detail}',
    playAgain: 'Play it again',
    chooseAnother: 'Choose another story',
    dropHint: 'Drop the story folder, its zip or its LHA archive (.lzh) to play it',
    updateReady: 'A new version of Vestrel is ready.',
    reload: 'Reload',
    notNow: 'Not now',
    programUnreachable: 'The player could not be downloaded. Check the connection and try again. ({detail})',
    programStatus: 'The player could not be downloaded (the site answered {status}). Try again later.',
    scriptRefused: 'The player\'s script could not be loaded ({detail}). Reload the page; if this ' +
      'happens again, tell the site\'s author that its server must send .js files as text/javascript.',
    programRefused: 'This browser could not start the player ({detail}). Reload the page; if this ' +
      'happens again, try a current Firefox, Chrome, Edge or Safari.',
    faceUnreachable: 'The font could not be downloaded. Check the connection and try again. ({detail})',
    faceStatus: 'The font could not be downloaded (the site answered {status}). Try again later.',
    noFiles: 'There are no files in what you chose.',
    noStory: 'There is no story here: a story folder holds dat/story.txt, and what you chose has none, ' +
      'at its top or one folder down.',
    severalStories: 'What you chose holds several stories ({names}): choose one of them.',
    tooManyFiles: 'This story holds more files than the player lists, so it cannot play.',
    fileOverLimit: 'The site sent {address} without saying its length; the page reads such a file up to {limit}, ' +
      'and this one is longer.',
    notZip: 'This file is neither a zip nor an LHA archive. Choose a .zip or .lzh file, or the story folder itself.',
    damagedZip: 'This archive is damaged and cannot be read ({detail}).',
    unsupportedZip: 'This archive uses something the page cannot read ({detail}). ' +
      'Zip the story folder again without a password.',
    zipTooSlow: {
      count: 'seconds',
      one: 'One step of reading this archive took longer than {seconds} second, the most the page waits for one, ' +
        'so the page stopped reading it.',
      other: 'One step of reading this archive took longer than {seconds} seconds, the most the page waits for one, ' +
        'so the page stopped reading it.',
    },
    archiveUnreadable: 'The archive could not be read on. Check the connection or the file and try again. ({detail})',
    otherSite: 'The page plays stories from its own site only, and this one came from another site.',
    fetchFailed: 'The story {address} could not be fetched (the site answered {status}).',
    storyUnreachable: 'The story {address} could not be fetched: the site cannot be reached. Check the connection and ' +
      'try again. ({detail})',
    browserSaid: 'the browser said: {detail}',
    storyKept: 'This story is kept for reading offline.',
    storyNotKept: 'This story is larger than the storage this browser grants the page, so it is not kept for reading ' +
      'offline: it plays online.',
    storyKeepFailed: 'This story could not be kept for reading offline: it plays online.',
    offlineNotSaved: 'You are offline, and the story {address} was not saved for offline reading ' +
      '(a story is saved once it has been played online). Connect to the internet and try again.',
    'archive.encrypted': '{path} is protected by a password, which is not supported',
  },
};

// The messages the player's own boxes show, in its Japanese (as the player's and host's code words
// them; {name} stands for a part that varies), each with the English line the English page shows
// under it. An error box may add a full stop to its message.
export const kPlayerMessages = [
  { ja: '『{path}』が見つかりません。終了します。', en: 'The story file {path} was not found. The player ends.' },
  { ja: 'text line over(max: 3)', en: 'A page has more than three lines of text; the line after the third is left out.' },
  { ja: 'ファイル {path} は開けません', en: 'The file {path} cannot be opened.' },
  { ja: 'ファイル {path} は大きすぎます (上限 {limit} MiB)', en: 'The file {path} is too large (at most {limit} MiB).' },
  { ja: 'ビットマップイメージが不正です', en: 'The picture is not a valid bitmap.' },
  { ja: 'ストリームからの読み込みエラー', en: 'The picture file ends too soon.' },
  { ja: '範囲チェックエラー', en: 'A value was out of range.' },
  { ja: '整数のオーバーフロー', en: 'A number was too large.' },
  { ja: 'ファイルが見つかりません', en: 'A file was not found.' },
  { ja: '不正なファイル名です', en: 'A file name is not valid.' },
  { ja: 'オープンしたファイルが多すぎます', en: 'Too many files are open.' },
  { ja: 'ファイルへのアクセスが拒否されました', en: 'Access to a file was denied.' },
  { ja: 'ファイルの末尾以降を読み込みました', en: 'A file was read past its end.' },
  { ja: 'ディスクがいっぱいです', en: 'The disk is full.' },
  { ja: '入力値が数値ではありません', en: 'A value is not a number.' },
  { ja: 'I/O エラー ({code})', en: 'Input or output failed (error {code}).' },
  { ja: 'メモリが不足しています', en: 'There is not enough memory.' },
  { ja: '予期しないエラーが発生しました ({detail})', en: 'An unexpected error happened ({detail}).' },
  { ja: '予期しないエラーが発生しました', en: 'An unexpected error happened.' },
];

// The language to show: the reader's stored choice, else the first of the browser's languages
// that is Japanese or English, else English. (Written in the oldest JavaScript: index.html carries a
// copy for the messages that old browsers show.)
export function chooseLanguage(stored, browserLanguages) {
  var known = ['ja', 'en'];
  if (known.indexOf(stored) >= 0) return stored;
  var languages = browserLanguages || [];
  for (var i = 0; i < languages.length; i += 1) {
    var primary = String(languages[i]).toLowerCase().split('-')[0];
    if (known.indexOf(primary) >= 0) return primary;
  }
  return 'en';
}

// The text of a word for these values: a word that counts takes the form of its count's plural
// category in the language, else its 'other' form.
function wordText(word, values, language) {
  if (typeof word === 'string') return word;
  const form = new Intl.PluralRules(language).select(Number(values[word.count]));
  return word[form] ?? word.other;
}

// A word (or plain text) with its {name} placeholders filled from values; a value may itself be a
// phrase.
export function format(word, values = {}, language = 'en') {
  return wordText(word, values, language).replace(/\{(\w+)\}/g, (whole, name) => {
    if (!(name in values)) return whole;
    const value = values[name];
    return value instanceof Phrase ? value.in(language) : String(value);
  });
}

// Something to say, worded when it is shown, in the page's language then.
export class Phrase {
  constructor(key, values = {}) {
    if (!(key in kWords.en)) throw new Error(`no words for ${key}`);
    this.key = key;
    this.values = values;
  }

  in(language) {
    return format(kWords[language][this.key], this.values, language);
  }
}

export const phrase = (key, values) => new Phrase(key, values);

// A pattern of kPlayerMessages as a regular expression over a whole message.
function messagePattern(ja) {
  const parts = ja.split(/\{\w+\}/);
  const names = [...ja.matchAll(/\{(\w+)\}/g)].map((match) => match[1]);
  const escaped = parts.map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  return { expression: new RegExp(`^${escaped.join('(.+?)')}\\.?$`, 's'), names };
}

// The English line for a message of the player's boxes, or '' when it is none of the known ones.
export function explainPlayerMessage(text) {
  for (const message of kPlayerMessages) {
    const { expression, names } = messagePattern(message.ja);
    const match = expression.exec(text);
    if (match) return format(message.en, Object.fromEntries(names.map((name, i) => [name, match[i + 1]])));
  }
  return '';
}
