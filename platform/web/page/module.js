// The page's side of the game (emscripten's --pre-js, so it runs inside the
// module): the arguments, the data folder kept in IndexedDB, the first screen's
// files, files fetched when the game first asks for them, downloads with limits,
// durable syncs, the first input that lets sound start, and window.motmot.
//
// Index: 1. arguments  2. start-up (data folder, first files)  3. arriving files
//        4. downloads  5. durable syncs  6. sound  7. window.motmot

// ---- 1. Arguments -------------------------------------------------------------
// ?lang=xx chooses the system language (else navigator.language), ?seed=N seeds
// the game's random numbers, ?scene=NAME starts on a scene (tests, demos).
const motmotQuery = new URLSearchParams(location.search);
const motmotBase = new URL(".", location.href).href;
Module.canvas = document.getElementById("canvas");
Module.arguments = [
  "--data-dir", "/data", "--resources", "/resources", "--scenes", "/scenes",
  "--packages", new URL("packages/", motmotBase).href,
  "--window", `${Math.max(window.innerWidth, 320)}x${Math.max(window.innerHeight, 180)}`,
  "--system-language", (motmotQuery.get("lang") || navigator.language || "en").split("-")[0].toLowerCase(),
];
if (/^\d+$/.test(motmotQuery.get("seed") || "")) Module.arguments.push("--seed", motmotQuery.get("seed"));
if (/^[A-Za-z0-9]+$/.test(motmotQuery.get("scene") || "")) Module.arguments.push("--scene", motmotQuery.get("scene"));

Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
Module.setStatus = (text) => {
  const status = document.getElementById("status");
  if (status && text) status.textContent = text;
};

// ---- 2. Start-up --------------------------------------------------------------
Module.motmotServed = new Set();  // resource files the server holds, relative to resources/
Module.motmotStorageKept = false;

function motmotMakeFolders(file) {
  const folder = file.slice(0, file.lastIndexOf("/"));
  if (folder) FS.mkdirTree(folder);
}

async function motmotFetchBytes(address) {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`The server answered ${response.status} for ${address}.`);
  return new Uint8Array(await response.arrayBuffer());
}

// The list of served files and the first screen's files in one pack (first.pack,
// laid out as resources.json's "first" says) are fetched at once, while the game's
// code compiles (decoding the pack's pictures meanwhile as well was found to slow the
// start: it competes with the compilation); the files are written into the file
// system before the game starts.
const motmotFirstFiles = motmotFetchFirstFiles();
motmotFirstFiles.catch(() => {});  // reported when the game starts

async function motmotFetchFirstFiles() {
  const [listing, pack] = await Promise.all([fetch("resources.json"), motmotFetchBytes("first.pack")]);
  if (!listing.ok) throw new Error(`The server answered ${listing.status} for resources.json.`);
  const list = await listing.json();
  return { list, pack };
}

async function motmotLoadFirstFiles() {
  const { list, pack } = await motmotFirstFiles;
  for (const file of list.files) Module.motmotServed.add(file);
  for (const entry of list.first) {
    motmotMakeFolders(entry.path);
    FS.writeFile(entry.path, pack.subarray(entry.offset, entry.offset + entry.size));
  }
}

// The steps of the start are marked in the page's performance timeline (the
// benchmarks read them): motmot-prerun (the game's code is compiled), motmot-storage
// (the data folder read), motmot-files (the first files written), motmot-main (the
// game starts), motmot-first-frame; window.motmotReadyAt is the start screen's.
Module.preRun = [() => {
  performance.mark("motmot-prerun");
  motmotWatchTransactions();
  motmotKeepRoomToGrow();
  motmotGrowFilesFaster();
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("motmot-data");
  FS.syncfs(true, (error) => {
    Module.motmotStorageKept = !error;
    if (error) console.warn("Motmot: the browser's storage cannot be read; progress is not kept.", error);
    performance.mark("motmot-storage");
    removeRunDependency("motmot-data");
  });
  addRunDependency("motmot-files");
  motmotLoadFirstFiles().then(() => {
    performance.mark("motmot-files");
    removeRunDependency("motmot-files");
  }, (error) => {
    Module.setStatus("Motmot could not load its files: " + error.message);
    console.error(error);
  });
}];
Module.onRuntimeInitialized = () => performance.mark("motmot-main");

// ---- 3. Arriving files --------------------------------------------------------
Module.motmotArrivals = 0;
const motmotFetching = new Set();
const motmotUnserved = new Set();  // files whose fetch failed: missing from now on

// True when the server holds `file` (an absolute path under /resources/) and it is
// not here yet; its fetch is started once.
Module.motmotRequestFile = (file) => {
  if (!file.startsWith("/resources/")) return false;
  const relative = file.slice("/resources/".length);
  if (!Module.motmotServed.has(relative) || motmotUnserved.has(relative)) return false;
  if (FS.analyzePath(file).exists) return false;
  if (!motmotFetching.has(relative)) {
    motmotFetching.add(relative);
    // Started after the frame that asked: starting a fetch takes the browser a while.
    setTimeout(() => motmotFetchFile(file, relative), 0);
  }
  return true;
};

function motmotFetchFile(file, relative) {
  motmotFetchBytes("resources/" + relative).then(async (bytes) => {
    await motmotDecodePicture(file, bytes);
    motmotMakeFolders(file);
    FS.writeFile(file, bytes);
  }, (error) => {
    motmotUnserved.add(relative);
    console.warn("Motmot: " + error.message);
  }).finally(() => {
    motmotFetching.delete(relative);
    Module.motmotArrivals++;
  });
}

// PNG pictures are decoded by the browser as they arrive, off the page's thread
// (createImageBitmap), and kept as RGBA bytes until the game's renderer takes them
// (motmotDecoded), and for its later decodes of the same file; a picture the browser
// cannot decode is left to the game, which says why. The kept pictures are bounded:
// the least recently used go first.
Module.motmotDecoded = new Map();
Module.motmotPicturesAsked = new Set();  // every picture the game has loaded
const motmotDecodedLimit = 24 << 20;
let motmotDecodedBytes = 0;

// Once the start screen is shown, the first pack's pictures that it did not load
// (those of the other screens) are decoded too, one at a time while the page is
// idle, as long as they leave half the room to the pictures that arrive.
async function motmotDecodeFirstPictures() {
  const { list, pack } = await motmotFirstFiles;
  const idle = () => new Promise((resolve) =>
    (window.requestIdleCallback || ((f) => setTimeout(f, 50)))(resolve, { timeout: 2000 }));
  for (const entry of list.first) {
    if (!entry.path.endsWith(".png") || Module.motmotPicturesAsked.has(entry.path)) continue;
    await idle();
    if (Module.motmotPicturesAsked.has(entry.path)) continue;
    if (motmotDecodedBytes > motmotDecodedLimit / 2) return;
    await motmotDecodePicture(entry.path, pack.subarray(entry.offset, entry.offset + entry.size));
    // Loaded by the game while the browser decoded it: of no more use.
    if (Module.motmotPicturesAsked.has(entry.path)) Module.motmotForgetDecoded(entry.path);
  }
}

Module.motmotForgetDecoded = (file) => {
  const picture = Module.motmotDecoded.get(file);
  if (!picture) return;
  motmotDecodedBytes -= picture.data.length;
  Module.motmotDecoded.delete(file);
};

async function motmotDecodePicture(file, bytes) {
  const png = bytes.length > 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;
  if (!png || typeof createImageBitmap !== "function" || typeof OffscreenCanvas !== "function") return;
  try {
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
      { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d", { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const { width, height, data } = context.getImageData(0, 0, canvas.width, canvas.height);
    Module.motmotForgetDecoded(file);
    Module.motmotDecoded.set(file, { width, height, data });
    motmotDecodedBytes += data.length;
    for (const oldest of Module.motmotDecoded.keys()) {
      if (motmotDecodedBytes <= motmotDecodedLimit) break;
      Module.motmotForgetDecoded(oldest);
    }
  } catch (error) {
    // Left to the game's own decoder.
  }
}

// ---- 4. Downloads -------------------------------------------------------------
function motmotPassString(text) {
  const size = lengthBytesUTF8(text) + 1;
  const pointer = _malloc(size);
  stringToUTF8(text, pointer, size);
  return pointer;
}

function motmotFetchDone(id, bytes, error) {
  const data = bytes ? _malloc(Math.max(bytes.length, 1)) : 0;
  if (bytes) HEAPU8.set(bytes, data);
  const message = error ? motmotPassString(error) : 0;
  _motmot_fetch_done(id, data, bytes ? bytes.length : 0, message);
  if (data) _free(data);
  if (message) _free(message);
}

// The bytes at `address`, streamed within the limits of the game's downloads
// ({ maxBytes, stallSeconds, deadlineSeconds }: a server that trickles a byte now
// and then never stalls, but the whole download must end by its deadline) and cancelled when `progress(received, expected)`
// says so; rejected with the sentence saying why not.
Module.motmotDownload = async (address, limits, progress) => {
  const abort = new AbortController();
  let stalled = false, late = false;
  let timer = 0;
  const deadline = setTimeout(() => { late = true; abort.abort(); }, limits.deadlineSeconds * 1000);
  const watch = () => {
    clearTimeout(timer);
    timer = setTimeout(() => { stalled = true; abort.abort(); }, limits.stallSeconds * 1000);
  };
  try {
    watch();
    const response = await fetch(address, { signal: abort.signal, cache: "no-cache" });
    if (!response.ok) throw new Error(`The server answered ${response.status} for ${address}.`);
    const expected = Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      watch();
      received += value.length;
      if (received > limits.maxBytes) throw new Error(`The download is larger than the ${limits.maxBytes} bytes announced.`);
      chunks.push(value);
      if (progress(received, expected)) {
        abort.abort();
        throw new Error("The download was cancelled.");
      }
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    return bytes;
  } catch (error) {
    throw new Error(late ? `The download took longer than ${limits.deadlineSeconds} seconds.`
      : stalled ? "The download stalled: no data came for a while."
      : error.name === "AbortError" ? "The download was cancelled."
      : error.message.endsWith(".") ? error.message : `The download failed: ${error.message}.`);
  } finally {
    clearTimeout(timer);
    clearTimeout(deadline);
  }
};

// A download of the game's (`id`), whose bytes or failure go back to the game.
Module.motmotFetch = (id, address, maxBytes, stallSeconds, deadlineSeconds) => {
  const progress = (received, expected) => _motmot_fetch_progress(id, received, expected) !== 0;
  Module.motmotDownload(address, { maxBytes, stallSeconds, deadlineSeconds }, progress)
    .then((bytes) => motmotFetchDone(id, bytes, null), (error) => motmotFetchDone(id, null, error.message));
};

// ---- 5. Durable syncs ---------------------------------------------------------
// IDBFS reports neither a failed write transaction (its error handlers pass on an
// undefined error, so the sync looks saved) nor an aborted one, as a full quota
// aborts it (its callback never comes): the page watches the transactions itself.
let motmotSyncing = null;  // ends the sync in progress with its outcome

function motmotWatchTransactions() {
  const getDB = IDBFS.getDB;
  IDBFS.getDB = (name, callback) => getDB(name, (error, db) => {
    if (db && !db.motmotWatched) {
      db.motmotWatched = true;
      const open = db.transaction.bind(db);
      db.transaction = (...args) => {
        const transaction = open(...args);
        const failed = () => {
          if (motmotSyncing) motmotSyncing(transaction.error || new Error("the write was aborted"));
        };
        transaction.addEventListener("abort", failed);
        transaction.addEventListener("error", failed);
        return transaction;
      };
    }
    callback(error, db);
  });
}

// IDBFS hands a file to IndexedDB as a view it makes the file's own contents, which
// drops the room the file had to grow: the next write then copies the whole file
// (the store's write-ahead log, in the frame of each commit). It hands a copy instead.
function motmotKeepRoomToGrow() {
  IDBFS.loadLocalEntry = (path, callback) => {
    let node, stat;
    try {
      node = FS.lookupPath(path).node;
      stat = FS.stat(path);
    } catch (error) {
      return callback(error);
    }
    if (FS.isDir(stat.mode)) return callback(null, { timestamp: stat.mtime, mode: stat.mode });
    if (!FS.isFile(stat.mode)) return callback(new Error("node type not supported"));
    return callback(null, { timestamp: stat.mtime, mode: stat.mode, contents: MEMFS.getFileDataAsTypedArray(node).slice() });
  };
}

// A file written a piece at a time (the store's log, a category's files) grows its
// room in memory by half again beyond 1 MB, not by an eighth as MEMFS does: each
// growth copies the whole file, and the game writes in its frames.
function motmotGrowFilesFaster() {
  MEMFS.expandFileStorage = (node, wanted) => {
    const room = node.contents ? node.contents.length : 0;
    if (room >= wanted) return;
    const grown = Math.max(wanted, Math.floor(room * (room < (1 << 20) ? 2 : 1.5)), 256);
    const old = node.contents;
    node.contents = new Uint8Array(grown);
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

// One sync of the data folder to IndexedDB; the game hears how it went, once.
Module.motmotSync = () => {
  let finished = false;
  const finish = (error) => {
    if (finished) return;
    finished = true;
    motmotSyncing = null;
    let problem = 0;  // kept; 1: the storage is full; 2: it cannot be written
    if (error) {
      problem = String((error && error.name) || error).includes("Quota") ? 1 : 2;
      console.warn("Motmot: progress could not be kept in the browser's storage.", error);
    }
    _motmot_synced(problem);
  };
  motmotSyncing = finish;
  FS.syncfs(false, finish);
};

// ---- 6. Sound -----------------------------------------------------------------
// The game's one sound source, played by Web Audio from buffers the browser decodes
// off the page's thread (kept up to a number of bytes, the least recently played
// going first). Browsers start sound only inside a click or key press: the audio
// context is made there, and a clip asked for in the seconds before plays then.
const motmotSoundKept = 16 << 20;
const motmotSoundLateness = 3000;  // ms a clip asked for before the first input may wait

Module.motmotSound = {
  context: null, gain: null, source: null, buffers: new Map(), keptBytes: 0,
  serial: 0, playing: false, volume: 1, pending: null,

  play(file, volume) {
    this.stop();
    const serial = this.serial;
    this.volume = volume;
    if (!this.context) {
      this.pending = { file, volume, at: performance.now() };
      return;
    }
    this.playing = true;
    this.bufferOf(file).then((buffer) => {
      if (serial === this.serial) this.start(buffer);
    }, (error) => {
      if (serial === this.serial) this.playing = false;
      console.warn(`Motmot: cannot play ${file}: ${error && error.message || error}`);
    });
  },

  stop() {
    this.serial++;
    this.pending = null;
    this.playing = false;
    if (!this.source) return;
    this.source.onended = null;
    try { this.source.stop(); } catch (error) { /* not started yet */ }
    this.source = null;
  },

  setVolume(volume) {
    this.volume = volume;
    if (this.gain) this.gain.gain.value = volume;
  },

  start(buffer) {
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    this.gain.gain.value = this.volume;
    source.connect(this.gain);
    source.onended = () => {
      if (this.source !== source) return;
      this.source = null;
      this.playing = false;
    };
    this.source = source;
    source.start();
  },

  async bufferOf(file) {
    const kept = this.buffers.get(file);
    if (kept) {
      this.buffers.delete(file);
      this.buffers.set(file, kept);
      return kept;
    }
    // Read and decoded after the frame that asked (starting a decode takes a while).
    await new Promise((resolve) => setTimeout(resolve, 0));
    const buffer = await this.context.decodeAudioData(FS.readFile(file).buffer);
    const bytes = buffer.length * buffer.numberOfChannels * 4;
    this.buffers.set(file, buffer);
    this.keptBytes += bytes;
    for (const oldest of this.buffers.keys()) {
      if (this.keptBytes <= motmotSoundKept || oldest === file) break;
      const old = this.buffers.get(oldest);
      this.keptBytes -= old.length * old.numberOfChannels * 4;
      this.buffers.delete(oldest);
    }
    return buffer;
  },

  unlock() {
    if (!this.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      this.gain = this.context.createGain();
      this.gain.connect(this.context.destination);
    }
    if (this.context.state === "suspended") this.context.resume();
    const pending = this.pending;
    if (pending && performance.now() - pending.at < motmotSoundLateness) this.play(pending.file, pending.volume);
  },
};

function motmotUnlockAudio() {
  for (const kind of ["pointerdown", "keydown", "touchend"])
    window.removeEventListener(kind, motmotUnlockAudio, true);
  Module.motmotSound.unlock();
}
for (const kind of ["pointerdown", "keydown", "touchend"])
  window.addEventListener(kind, motmotUnlockAudio, true);

// ---- 7. window.motmot ---------------------------------------------------------
const motmotAnswers = new Map();
let motmotNextCommand = 0;

// The first scene is shown: the driver's commands become window.motmot.run(line),
// a promise of the lines printed (rejected with the error line).
Module.motmotReady = () => {
  window.motmotReadyAt = performance.now();
  document.body.classList.add("ready");
  motmotDecodeFirstPictures();
  window.motmot = {
    turnTimes: () => Module.motmotTurnTimes.splice(0),
    heapInUse: () => _motmot_heap_in_use(),
    heapSize: () => HEAPU8.length,
    run(line) {
      return new Promise((resolve, reject) => {
        const id = ++motmotNextCommand;
        motmotAnswers.set(id, { resolve, reject });
        const text = motmotPassString(String(line));
        try {
          _motmot_run(id, text);
        } finally {
          _free(text);
        }
      });
    },
  };
  window.dispatchEvent(new Event("motmot-ready"));
};

Module.motmotAnswer = (id, json) => {
  const waiting = motmotAnswers.get(id);
  if (!waiting) return;
  motmotAnswers.delete(id);
  const answer = JSON.parse(json);
  if (answer.ok) {
    waiting.resolve(answer.lines);
  } else {
    const error = answer.lines.find((line) => line.startsWith("error:")) || answer.lines.join("\n") || "error";
    waiting.reject(new Error(error));
  }
};

// The last turns of the frame loop, in milliseconds (read by bench/web).
Module.motmotTurnTimes = [];
Module.motmotTurnTook = (ms) => {
  const times = Module.motmotTurnTimes;
  if (!Module.motmotTurned) {
    Module.motmotTurned = true;
    performance.mark("motmot-first-frame");
  }
  times.push(ms);
  if (times.length > 5000) times.splice(0, times.length - 5000);
};

// The player left the game: the game keeps what it stored, then asks for the
// closing screen, whose button starts the game afresh.
Module.motmotEnded = () => _motmot_closing();

Module.motmotShowClosing = (text, button) => {
  const closing = document.getElementById("closing");
  closing.querySelector("p").textContent = text;
  closing.querySelector("button").textContent = button;
  closing.hidden = false;
  closing.querySelector("button").focus();
};
