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

// The list of served files, then the first screen's files in one pack
// (first.pack, laid out as resources.json's "first" says).
async function motmotLoadFirstFiles() {
  const list = await (await fetch("resources.json", { cache: "no-cache" })).json();
  for (const file of list.files) Module.motmotServed.add(file);
  const pack = await motmotFetchBytes("first.pack");
  for (const entry of list.first) {
    motmotMakeFolders(entry.path);
    FS.writeFile(entry.path, pack.subarray(entry.offset, entry.offset + entry.size));
  }
}

Module.preRun = [() => {
  motmotWatchTransactions();
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("motmot-data");
  FS.syncfs(true, (error) => {
    Module.motmotStorageKept = !error;
    if (error) console.warn("Motmot: the browser's storage cannot be read; progress is not kept.", error);
    removeRunDependency("motmot-data");
  });
  addRunDependency("motmot-files");
  motmotLoadFirstFiles().then(() => removeRunDependency("motmot-files"), (error) => {
    Module.setStatus("Motmot could not load its files: " + error.message);
    console.error(error);
  });
}];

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
    motmotFetchBytes("resources/" + relative).then((bytes) => {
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
  return true;
};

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

// Streams `address` with the byte limit, the stall limit and cancellation of the
// game's downloads, and hands the bytes (or the sentence saying why not) to the game.
Module.motmotFetch = async (id, address, maxBytes, stallSeconds) => {
  const abort = new AbortController();
  let stalled = false;
  let timer = 0;
  const watch = () => {
    clearTimeout(timer);
    timer = setTimeout(() => { stalled = true; abort.abort(); }, stallSeconds * 1000);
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
      if (received > maxBytes) throw new Error(`The download is larger than the ${maxBytes} bytes announced.`);
      chunks.push(value);
      if (_motmot_fetch_progress(id, received, expected)) {
        abort.abort();
        throw new Error("The download was cancelled.");
      }
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) { bytes.set(chunk, at); at += chunk.length; }
    motmotFetchDone(id, bytes, null);
  } catch (error) {
    const message = stalled ? "The download stalled: no data came for a while."
      : error.name === "AbortError" ? "The download was cancelled."
      : error.message.endsWith(".") ? error.message : `The download failed: ${error.message}.`;
    motmotFetchDone(id, null, message);
  } finally {
    clearTimeout(timer);
  }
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

// One sync of the data folder to IndexedDB; the game hears how it went, once.
Module.motmotSync = () => {
  let finished = false;
  const finish = (error) => {
    if (finished) return;
    finished = true;
    motmotSyncing = null;
    let problem = 0;
    if (error) {
      const full = String((error && error.name) || error).includes("Quota");
      problem = motmotPassString(full ? "the browser's storage is full" : "the browser's storage cannot be written");
      console.warn("Motmot: progress could not be kept in the browser's storage.", error);
    }
    _motmot_synced(problem);
    if (problem) _free(problem);
  };
  motmotSyncing = finish;
  FS.syncfs(false, finish);
};

// ---- 6. Sound -----------------------------------------------------------------
// Browsers start sound only inside a click or key press: the device opens there.
function motmotUnlockAudio() {
  for (const kind of ["pointerdown", "keydown", "touchend"])
    window.removeEventListener(kind, motmotUnlockAudio, true);
  if (typeof _motmot_unlock_audio === "function" && runtimeInitialized) _motmot_unlock_audio();
  if (typeof SDL2 !== "undefined" && SDL2.audioContext && SDL2.audioContext.state === "suspended")
    SDL2.audioContext.resume();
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
  times.push(ms);
  if (times.length > 5000) times.splice(0, times.length - 5000);
};

Module.motmotEnded = () => {
  document.body.classList.add("ended");
  Module.setStatus("Motmot has ended. Reload the page to play again.");
};
