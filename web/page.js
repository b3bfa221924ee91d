// The page around the web build of the demo: it checks that the browser
// can draw the demo, downloads the program and the demo's data from where
// the page lies with a progress bar, hands the data to the program's memory
// file system, starts the program with the options the address asks for,
// and offers a replay when the program ends. The program draws everything
// else itself, the launcher included.
//
// Whatever fails, the viewer sees one plain message saying what happened
// and what to do, never a "Loading…" that stays; the runtime's own words go
// to the console only.
//
// Address options (all optional):
//   t=MS        start at MS milliseconds into the timeline
//   launcher=0  skip the start page (one "Click to start" where the browser
//               wants a click before sound)
//   edit        the edit mode: P, Left / Right, Home, R; the time in the title
//   scale=N     draw the frames N times 640 x 480 (1..4, or auto)
// Keys of the page itself: F toggles fullscreen; Enter or Space presses the
// page's focused button.
'use strict';

// scripts/build-web.sh names the program's files by their content, so that
// a browser never pairs a cached half of one build with the other half of
// the next; it writes the names into index.html.
const pageScript = document.currentScript;
const kProgram = pageScript.dataset.program || 'quillotrope2.js';
const kWasm = pageScript.dataset.wasm || 'quillotrope2.wasm';
const kArchive = 'okra_rulez.rar';
const kDataFiles = [kArchive, 'music.ogg'];
const kSampleRate = 44100;
const kKeptFrameTimes = 100000;
const kReloadAdvice = 'Reload the page to try again.';

const page = {
  stage: document.getElementById('stage'),
  canvas: document.getElementById('canvas'),
  loading: document.getElementById('loading'),
  loadingText: document.getElementById('loading-text'),
  progress: document.getElementById('progress'),
  clickToStart: document.getElementById('click-to-start'),
  replay: document.getElementById('replay'),
  fullscreen: document.getElementById('fullscreen'),
  soundNote: document.getElementById('sound-note'),
  note: document.getElementById('note'),
  error: document.getElementById('error'),
  errorTitle: document.getElementById('error-title'),
  errorText: document.getElementById('error-text'),
  messages: document.getElementById('messages'),
  messagesText: document.getElementById('messages-text'),
};

// The program's error output, shown as it comes (at most the last few lines).
const kShownMessages = 8;
function showMessage(lines, text) {
  lines.push(text);
  const shown = lines.slice(-kShownMessages);
  const more = lines.length - shown.length;
  page.messagesText.textContent = (more > 0 ? `(${more} more before)\n` : '') + shown.join('\n');
  page.messages.hidden = false;
}

// Lines of emscripten's runtime rather than of the program: for the console.
const kRuntimeWords = /^(Aborted\(|wasm |falling back|failed to asynchronously|warning: |program exited|Calling stub|RuntimeError|exception thrown)/;

// The address' options, each checked before it reaches the command line.
function readOptions(search) {
  const params = new URLSearchParams(search);
  const options = {start: 0, launcher: true, edit: false, scale: null};
  const t = params.get('t');
  if (t !== null && /^\d{1,9}$/.test(t)) options.start = Number(t);
  if (params.get('launcher') === '0') options.launcher = false;
  if (params.has('edit')) options.edit = true;
  const scale = params.get('scale');
  if (scale !== null && /^([1-4]|auto)$/.test(scale)) options.scale = scale;
  return options;
}

function commandLine(options, replay) {
  const args = [];
  if (options.scale) args.push('--scale', options.scale);
  if (options.edit) args.push('--edit');
  else if (replay || !options.launcher) args.push('--window');
  args.push(String(replay ? 0 : options.start));
  return args;
}

function showError(title, text) {
  page.loading.hidden = true;
  page.clickToStart.hidden = true;
  page.soundNote.hidden = true;
  page.errorTitle.textContent = title;
  page.errorText.textContent = text || '';
  page.error.hidden = false;
}

function showNote(text) {
  page.note.textContent = text;
  page.note.hidden = false;
}

// The page's buttons answer Enter and Space themselves: the program's key
// handler, which takes the keys it knows from the whole page while it
// runs, never sees them.
function pressableByKeyboard(button) {
  button.addEventListener('keydown', event => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat) button.click();
  });
}

function showButton(button) {
  button.hidden = false;
  button.focus();
}

// A throwaway context tells whether the browser has WebGL 2 at all, before
// anything is downloaded.
function hasWebGL2() {
  try {
    const context = document.createElement('canvas').getContext('webgl2');
    if (!context) return false;
    const loser = context.getExtension('WEBGL_lose_context');
    if (loser) loser.loseContext();
    return true;
  } catch {
    return false;
  }
}

// Downloads every file named, the bar showing the bytes received of all of
// them; rejects with a message naming the first file that failed.
async function download(files) {
  let received = 0;
  let total = 0;
  const responses = await Promise.all(files.map(async ({name, what}) => {
    let response;
    try {
      response = await fetch(name, {cache: 'no-cache'});
    } catch (e) {
      throw new Error(`The demo's ${what} "${name}" could not be downloaded: ${e.message}. ${kReloadAdvice}`);
    }
    if (!response.ok) {
      throw new Error(`The demo's ${what} "${name}" could not be downloaded (HTTP ${response.status}` +
                      `${response.status === 404 ? ': it is missing' : ''}). ${kReloadAdvice}`);
    }
    total += Number(response.headers.get('Content-Length')) || 0;
    return {name, response};
  }));
  return Promise.all(responses.map(async ({name, response}) => {
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      if (total > 0) page.progress.style.width = `${Math.min(100, 100 * received / total)}%`;
    }
    const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    return {name, bytes};
  }));
}

// The first few bytes of every RAR archive.
function isRarArchive(bytes) {
  const mark = [0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00];
  return bytes.length >= mark.length && mark.every((value, i) => bytes[i] === value);
}

// Loads the program's script; the runtime takes the wasm from the page's
// own download (wasmBytes, a promise), so that a missing file is told in
// the page's words and a wrong MIME type on the server does not matter
// (without wasmBytes the runtime fetches it itself).
function loadProgram(module, wasmBytes) {
  return new Promise((resolve, reject) => {
    module.onRuntimeInitialized = resolve;
    if (wasmBytes) module.instantiateWasm = (imports, receive) => {
      wasmBytes.then(bytes => WebAssembly.instantiate(bytes, imports))
        .then(result => receive(result.instance, result.module))
        .catch(e => {
          console.warn(`instantiating the wasm: ${e.message}`);
          reject(new Error(`The demo's program "${kWasm}" is damaged. ${kReloadAdvice}`));
        });
      return {};
    };
    window.Module = module;
    const script = document.createElement('script');
    script.src = kProgram;
    script.onerror = () => reject(new Error(`The demo's program "${kProgram}" could not be downloaded. ${kReloadAdvice}`));
    document.body.appendChild(script);
  });
}

// Browsers start sound only after the viewer's click, tap or key (a touch's
// pointerdown is none): any of them resumes it. Without Web Audio the demo
// plays silent, and says so.
function makeAudioContext() {
  const Context = window.AudioContext || window.webkitAudioContext;
  let audio = null;
  if (Context) {
    try {
      audio = new Context({sampleRate: kSampleRate});
    } catch {
      try { audio = new Context(); } catch { audio = null; }
    }
  }
  if (!audio) {
    showNote('This browser has no Web Audio: the demo plays without sound.');
    return null;
  }
  const resume = () => { if (audio.state !== 'running') audio.resume().catch(() => {}); };
  for (const type of ['click', 'pointerup', 'touchend', 'keydown']) document.addEventListener(type, resume, true);
  return audio;
}

function waitForClick(button) {
  return new Promise(resolve => {
    showButton(button);
    button.addEventListener('click', () => { button.hidden = true; resolve(); }, {once: true});
  });
}

// Fullscreen is the browser's to grant: the page believes it only once
// granted (fullscreenchange), and the button says what a press would do.
function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (page.stage.requestFullscreen) page.stage.requestFullscreen().catch(() => {});
}

function followFullscreen() {
  const label = () => {
    const text = document.fullscreenElement ? 'Leave fullscreen (F)' : 'Fullscreen (F)';
    page.fullscreen.title = text;
    page.fullscreen.setAttribute('aria-label', text);
  };
  document.addEventListener('fullscreenchange', label);
  label();
  page.fullscreen.addEventListener('click', toggleFullscreen);
  document.addEventListener('keydown', event => {
    if ((event.key === 'f' || event.key === 'F') && !event.ctrlKey && !event.metaKey && !event.altKey && !event.repeat)
      toggleFullscreen();
  });
  if (!document.fullscreenEnabled) page.fullscreen.disabled = true;
}

async function main() {
  const options = readOptions(window.location.search);
  for (const button of [page.clickToStart, page.replay, page.fullscreen, page.soundNote]) pressableByKeyboard(button);
  followFullscreen();
  if (!hasWebGL2()) {
    showError('This browser cannot show the demo.', 'It has no WebGL 2: try a current Chrome, Firefox or Safari.');
    return;
  }

  const stderrLines = [];
  let aborted = false;
  const audio = makeAudioContext();
  // While the demo plays and the browser holds the sound back, a note
  // offers it; any click or tap unlocks it.
  const showSoundNote = () => {
    page.soundNote.hidden = !(audio && audio.state !== 'running' && !page.canvas.hidden && page.error.hidden);
  };
  if (audio) audio.addEventListener('statechange', showSoundNote);
  page.soundNote.addEventListener('click', () => { if (audio) audio.resume().catch(() => {}); });

  const module = {
    canvas: page.canvas,
    print: text => console.log(text),
    printErr: text => {
      if (aborted || kRuntimeWords.test(text)) console.warn(text);
      else { showMessage(stderrLines, text); console.warn(text); }
    },
    showError: (caption, text) => {
      if (/^rendering context/.test(text)) showError('This browser cannot show the demo.', 'It could not make a WebGL 2 context: try a current Chrome, Firefox or Safari.');
      else showError(caption, text);
    },
    audioContext: audio,
    toggleFullscreen,
    // For the tests' planted faults (a switch a test flips to see it fail).
    plantedFault: window.q2PlantedFault || '',
    onCanvasShown: () => {
      page.loading.hidden = true;
      page.fullscreen.hidden = false;
      showSoundNote();
    },
    onLauncherShown: () => { page.loading.hidden = true; },
    // For benchmarks: when the first frame was presented (ms after the page
    // began to load) and the time between frames since.
    stats: {firstFrameMs: null, frameMs: []},
    onFrame: () => {
      const now = performance.now();
      const stats = module.stats;
      if (stats.firstFrameMs === null) stats.firstFrameMs = now;
      else if (stats.frameMs.length < kKeptFrameTimes) stats.frameMs.push(now - stats.lastMs);
      stats.lastMs = now;
    },
  };
  // The runtime stopped for good in the middle (a failed allocation, a
  // fault, an exception out of the program): the sound stops with it, and
  // Replay loads the page again.
  let running = false;
  module.onAbort = what => {
    if (aborted) return;
    aborted = true;
    console.warn(`the program stopped: ${what}`);
    if (module.q2Audio) module.q2Audio.close();
    if (audio) audio.suspend().catch(() => {});
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (page.loading.hidden && page.error.hidden) {
      showError('The demo stopped because of an error.', 'Press Replay to load it again.');
      showButton(page.replay);
    } else if (page.error.hidden) {
      showError('The demo cannot start.', `Its program failed while loading. ${kReloadAdvice}`);
    }
  };
  // A trap or an exception out of the program's frame reaches the page as
  // an uncaught error: the program cannot go on from there.
  window.addEventListener('error', event => { if (running) module.onAbort(event.message); });
  window.addEventListener('unhandledrejection', event => { if (running) module.onAbort(String(event.reason)); });
  module.onProgramEnd = status => {
    running = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (status !== 0 && page.error.hidden) showError('The demo stopped.', stderrLines.slice(-12).join('\n'));
    page.soundNote.hidden = true;
    showButton(page.replay);
  };
  const start = replay => {
    page.replay.hidden = true;
    page.error.hidden = true;
    page.messages.hidden = true;
    stderrLines.length = 0;
    running = true;
    module.callMain(commandLine(options, replay));
  };
  page.replay.addEventListener('click', () => {
    if (aborted) window.location.reload();
    else start(true);
  });
  page.messages.addEventListener('click', () => { page.messages.hidden = true; });

  // Tests plant this fault (the runtime fetching the wasm itself, as
  // emscripten's script does alone) to see that they catch its words.
  const fetchesWasm = !String(window.q2PlantedFault).includes('runtime fetches the wasm');
  let files;
  try {
    const wanted = kDataFiles.map(name => ({name, what: 'data file'}));
    if (fetchesWasm) wanted.unshift({name: kWasm, what: 'program'});
    const downloads = download(wanted);
    let wasm = null;
    if (fetchesWasm) {
      wasm = downloads.then(all => all[0].bytes);
      wasm.catch(() => {});  // told by the download's own failure below
    }
    [files] = await Promise.all([downloads, loadProgram(module, wasm)]);
    if (fetchesWasm) files = files.slice(1);
  } catch (e) {
    showError('The demo cannot start.', e.message);
    return;
  }
  const archive = files.find(file => file.name === kArchive);
  if (!isRarArchive(archive.bytes)) {
    showError('The demo cannot start.', `The demo's data file "${kArchive}" is damaged: it is not a RAR archive. ${kReloadAdvice}`);
    return;
  }
  for (const file of files) module.FS.writeFile(file.name, file.bytes);
  page.loadingText.textContent = 'Starting…';

  if (!options.launcher || options.edit) {
    if (audio && audio.state !== 'running') {
      page.loading.hidden = true;
      await waitForClick(page.clickToStart);
      await audio.resume().catch(() => {});
    }
  }
  start(false);
}

main();
