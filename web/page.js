// The page around the web build of the demo: it downloads the demo's data
// from its own origin with a progress bar, hands it to the program's memory
// file system, starts the program with the options the address asks for,
// and offers a replay when the program ends. The program draws everything
// else itself, the launcher included.
//
// Address options (all optional):
//   t=MS        start at MS milliseconds into the timeline
//   launcher=0  skip the start page (one "Click to start" where the browser
//               wants a click before sound)
//   edit        the edit mode: P, Left / Right, Home, R; the time in the title
//   scale=N     draw the frames N times 640 x 480 (1..4, or auto)
'use strict';

const kDataFiles = ['okra_rulez.rar', 'music.ogg'];
const kProgram = 'quillotrope2.js';
const kSampleRate = 44100;
const kKeptFrameTimes = 100000;

const page = {
  loading: document.getElementById('loading'),
  loadingText: document.getElementById('loading-text'),
  progress: document.getElementById('progress'),
  clickToStart: document.getElementById('click-to-start'),
  replay: document.getElementById('replay'),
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
  page.errorTitle.textContent = title;
  page.errorText.textContent = text || '';
  page.error.hidden = false;
}

// Downloads every data file, the bar showing the bytes received of all of
// them; rejects with a message naming the file that failed.
async function downloadData() {
  let received = 0;
  let total = 0;
  const responses = await Promise.all(kDataFiles.map(async name => {
    let response;
    try {
      response = await fetch(name, {cache: 'no-cache'});
    } catch (e) {
      throw new Error(`The demo's data file "${name}" could not be downloaded: ${e.message}.`);
    }
    if (!response.ok) {
      throw new Error(`The demo's data file "${name}" could not be downloaded (HTTP ${response.status}` +
                      `${response.status === 404 ? ': it is missing' : ''}).`);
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

function loadProgram(module) {
  return new Promise((resolve, reject) => {
    module.onRuntimeInitialized = resolve;
    window.Module = module;
    const script = document.createElement('script');
    script.src = kProgram;
    script.onerror = () => reject(new Error(`The program "${kProgram}" could not be downloaded.`));
    document.body.appendChild(script);
  });
}

// Browsers start sound only after a click or a key: any one resumes it.
function makeAudioContext() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return null;
  const audio = new Context({sampleRate: kSampleRate});
  const resume = () => { if (audio.state !== 'running') audio.resume(); };
  for (const type of ['pointerdown', 'keydown']) document.addEventListener(type, resume, true);
  return audio;
}

function waitForClick(button) {
  return new Promise(resolve => {
    button.hidden = false;
    button.addEventListener('click', () => { button.hidden = true; resolve(); }, {once: true});
  });
}

async function main() {
  const options = readOptions(window.location.search);
  const stderrLines = [];
  const module = {
    canvas: document.getElementById('canvas'),
    print: text => console.log(text),
    printErr: text => { showMessage(stderrLines, text); console.warn(text); },
    showError: (caption, text) => showError(caption, text),
    audioContext: makeAudioContext(),
    onCanvasShown: () => { page.loading.hidden = true; },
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
  module.onProgramEnd = status => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    if (status !== 0 && page.error.hidden) showError('The demo stopped.', stderrLines.slice(-12).join('\n'));
    page.replay.hidden = false;
  };
  const start = replay => {
    page.replay.hidden = true;
    page.error.hidden = true;
    page.messages.hidden = true;
    stderrLines.length = 0;
    module.callMain(commandLine(options, replay));
  };
  page.replay.addEventListener('click', () => start(true));
  page.messages.addEventListener('click', () => { page.messages.hidden = true; });

  let files;
  try {
    [files] = await Promise.all([downloadData(), loadProgram(module)]);
  } catch (e) {
    showError('The demo cannot start.', e.message);
    return;
  }
  const archive = files.find(file => file.name === 'okra_rulez.rar');
  if (!isRarArchive(archive.bytes)) {
    showError('The demo cannot start.', 'The demo\'s data file "okra_rulez.rar" is damaged: it is not a RAR archive.');
    return;
  }
  for (const file of files) module.FS.writeFile(file.name, file.bytes);
  page.loadingText.textContent = 'Starting…';

  const audio = module.audioContext;
  if (!options.launcher || options.edit) {
    if (audio && audio.state !== 'running') {
      page.loading.hidden = true;
      await waitForClick(page.clickToStart);
      await audio.resume();
    }
  }
  start(false);
}

main();
