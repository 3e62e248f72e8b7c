// The web page of the Reelsmith programs: starts the module with the
// program the query names, shows the PC's picture on the canvas scaled by
// whole factors, hands the page's keys to the PC, plays the speaker through
// Web Audio, keeps drive C in the browser's storage (IndexedDB), takes files
// onto drive C and gives them back, and offers window.reelsmith to scripts.
'use strict';

(() => {
  const DRIVE_C = '/c';
  const SITE = '/site';
  const TRACE = '/tmp/trace.jsonl';
  // The largest file the page puts on drive C.
  const MAX_UPLOAD_BYTES = 16 * 1024 * 1024;
  const SAMPLE_RATE = 44100;
  const SOUND_CHUNK = 2048;
  // The sound output rests after this long of silence (its callbacks cost
  // the page as much as the program's own waiting) until the speaker sounds
  // again.
  const SOUND_REST_MS = 5000;
  const PROGRAMS = ['tinta', 'install', 'pc', 'frames'];

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  // The query chooses the program and its keys; the same names after a #
  // (which never reaches the server) take key scripts longer than a web
  // server takes in an address.
  const query = new URLSearchParams(location.search);
  for (const [name, value] of new URLSearchParams(location.hash.slice(1))) query.set(name, value);
  const program = query.get('program') || 'tinta';

  let module = null;
  // The picture on the canvas, kept to take the rows that change.
  let frame = null;
  let wake = null;
  let keyPressedAt = null;
  let audio = null;
  let soundResting = false;
  let quietSince = 0;
  let idbMounted = false;
  let saving = false;
  let saveAgain = false;

  // What scripts and tests see.
  const reelsmith = {
    state: 'loading',
    exitStatus: null,
    program,
    shots: {},
    messages: [],
    // The disk in each floppy drive, in words ("A: DISK2, 2 of 2").
    disks: [],
    storage: 'loading',
    // Milliseconds from the page's navigation to its first picture, and
    // from each of the last keys to the picture it changed (shown, and on
    // the screen at the next frame).
    firstPictureMs: null,
    pictures: 0,
    keyTimes: [],
    // Samples of the speaker played louder than silence.
    soundSamples: 0,
    screenPNG() {
      if (!module) return null;
      const rgba = module._web_screen();
      return pngOf(module.HEAPU8.slice(rgba, rgba + module._web_screen_width() * module._web_screen_height() * 4),
                   module._web_screen_width(), module._web_screen_height());
    },
    trace() {
      if (!module) return '';
      try {
        return module.FS.readFile(TRACE, { encoding: 'utf8' });
      } catch (e) {
        return '';
      }
    },
    // Drive C's files: [{path, size}], paths below the drive's root with /.
    files() {
      return module ? listFiles(DRIVE_C).map((f) => ({ path: f.path, size: f.size })) : [];
    },
    readFile(path) {
      return module.FS.readFile(DRIVE_C + '/' + path);
    },
    upload: (files) => uploadFiles(files),
  };
  window.reelsmith = reelsmith;

  function message(text) {
    reelsmith.messages.push(text);
    const line = document.createElement('div');
    line.textContent = text;
    $('messages').appendChild(line);
  }

  function setState(text) {
    $('state').textContent = text;
  }

  // A PNG data URL of `rgba` at its own size.
  function pngOf(rgba, width, height) {
    const shot = document.createElement('canvas');
    shot.width = width;
    shot.height = height;
    shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    return shot.toDataURL('image/png');
  }

  // The canvas at the largest whole factor of the picture that fits, in
  // device pixels; a space smaller than the picture gets it scaled down.
  function layout() {
    const area = $('screen-area');
    const ratio = window.devicePixelRatio || 1;
    const across = area.clientWidth * ratio / canvas.width;
    const down = area.clientHeight * ratio / canvas.height;
    const fit = Math.min(across, down);
    const factor = fit >= 1 ? Math.floor(fit) : Math.max(fit, 0.1);
    canvas.classList.toggle('smooth', fit < 1);
    canvas.style.width = (canvas.width * factor / ratio) + 'px';
    canvas.style.height = (canvas.height * factor / ratio) + 'px';
  }
  window.addEventListener('resize', layout);

  // What the module asks of the page (host/web/web_page.h).
  const page = {
    // Only `rows` rows from `first` on are new; the rest are as shown.
    showPicture(rgba, width, height, first, rows) {
      if (canvas.width !== width || canvas.height !== height || !frame) {
        canvas.width = width;
        canvas.height = height;
        frame = new ImageData(width, height);
        first = 0;
        rows = height;
        layout();
      }
      if (rows > 0) {
        frame.data.set(rgba.subarray(first * width * 4, (first + rows) * width * 4), first * width * 4);
        context.putImageData(frame, 0, 0, 0, first, width, rows);
      }
      reelsmith.pictures++;
      if (reelsmith.firstPictureMs === null) reelsmith.firstPictureMs = performance.now();
      if (keyPressedAt !== null) {
        const entry = { picture: performance.now() - keyPressedAt, frame: null };
        const at = keyPressedAt;
        keyPressedAt = null;
        requestAnimationFrame(() => { entry.frame = performance.now() - at; });
        reelsmith.keyTimes.push(entry);
        if (reelsmith.keyTimes.length > 100) reelsmith.keyTimes.shift();
      }
    },
    keepShot(name, rgba, width, height) {
      reelsmith.shots[name] = pngOf(rgba, width, height);
    },
    sleep(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(done, ms);
        function done() {
          clearTimeout(timer);
          if (wake === done) wake = null;
          resolve();
        }
        wake = done;
      });
    },
    yieldTurn() {
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    saveDrive,
    message,
    diskInDrive(drive, words) {
      reelsmith.disks[drive] = words;
      $('disks').textContent = reelsmith.disks.filter((d) => d).join('   ');
    },
    soundWanted() {
      if (audio && audio.state === 'suspended' && soundResting) {
        soundResting = false;
        quietSince = performance.now();
        audio.resume().catch(() => {});
      }
    },
    programEnded(status) {
      reelsmith.exitStatus = status;
      reelsmith.state = 'ended';
      setState(`${programTitle()} ended (exit status ${status}).`);
      $('run-again').classList.remove('hidden');
      $('next-disk').disabled = true;
      refreshFileList();
    },
  };

  function wakeProgram() {
    if (wake) wake();
  }

  function programTitle() {
    return { tinta: 'TINTA', install: 'INSTALL', pc: 'The PC', frames: 'The frame player' }[program] ||
           program;
  }

  // Drive C in the browser's storage: loaded before the program starts and
  // saved after it changes files. Where the browser refuses its storage
  // (private browsing, storage turned off), drive C lives in this page only.
  function mountDriveC() {
    const FS = module.FS;
    FS.mkdir(DRIVE_C);
    let usable = false;
    try {
      usable = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      usable = false;
    }
    if (!usable) return Promise.resolve(memoryOnly('the browser offers no storage'));
    FS.mount(module.IDBFS, {}, DRIVE_C);
    return new Promise((resolve) => {
      try {
        FS.syncfs(true, (error) => {
          if (error) {
            FS.unmount(DRIVE_C);
            resolve(memoryOnly(describe(error)));
            return;
          }
          idbMounted = true;
          storageState('saved');
          watchForAborts();
          resolve();
        });
      } catch (error) {
        FS.unmount(DRIVE_C);
        resolve(memoryOnly(describe(error)));
      }
    });
  }

  // A save the browser refuses at its end (its storage full, say) aborts its
  // transaction, which the file system's own saving never hears of: the
  // database hears of every abort, and that ends the save as failed.
  function watchForAborts() {
    module.IDBFS.getDB(DRIVE_C, (error, db) => {
      if (error || !db) return;
      db.addEventListener('abort', (event) => {
        if (saving) saved(event.target.error || new Error('the browser gave up the save'));
      });
    });
  }

  function memoryOnly(why) {
    storageState('memory only');
    message(`Drive C cannot be kept in this browser's storage (${why}): its files last only as long as ` +
            'this page. Download the files you want to keep.');
  }

  function describe(error) {
    if (!error) return 'unknown error';
    if (error.name === 'QuotaExceededError') return 'the storage is full';
    return error.message || error.name || String(error);
  }

  function storageState(text) {
    reelsmith.storage = text;
    $('storage').textContent = text === 'memory only' ? 'Drive C: in this page only' :
                               text === 'saved' ? 'Drive C: saved in the browser' :
                               text === 'saving' ? 'Drive C: saving…' : 'Drive C: NOT saved';
  }

  function saveDrive() {
    refreshFileList();
    if (!idbMounted) return;
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    storageState('saving');
    try {
      module.FS.syncfs(false, saved);
    } catch (error) {
      saved(error);
    }
  }

  function saved(error) {
    saving = false;
    if (error) {
      storageState('not saved');
      message(`Drive C could not be saved in the browser's storage (${describe(error)}). Its files are still ` +
              'on drive C in this page: download the ones you want to keep before you leave.');
      saveAgain = false;
      return;
    }
    if (saveAgain) {
      saveAgain = false;
      saveDrive();
      return;
    }
    storageState('saved');
  }

  // Every regular file below `dir`, with its path from there.
  function listFiles(dir, prefix = '') {
    const FS = module.FS;
    const found = [];
    for (const name of FS.readdir(dir).sort()) {
      if (name === '.' || name === '..') continue;
      const full = dir + '/' + name;
      const stat = FS.stat(full);
      if (FS.isDir(stat.mode)) found.push(...listFiles(full, prefix + name + '/'));
      else if (FS.isFile(stat.mode)) found.push({ path: prefix + name, size: stat.size });
    }
    return found;
  }

  function refreshFileList() {
    if (!module) return;
    const select = $('drive-files');
    const chosen = select.value;
    select.textContent = '';
    const files = listFiles(DRIVE_C);
    for (const f of files) {
      const option = document.createElement('option');
      option.value = f.path;
      option.textContent = `${f.path.replace(/\//g, '\\')} (${f.size} bytes)`;
      select.appendChild(option);
    }
    if (files.length === 0) select.appendChild(new Option('(empty)', ''));
    if (files.some((f) => f.path === chosen)) select.value = chosen;
  }

  function download() {
    const path = $('drive-files').value;
    if (!path) return;
    let bytes;
    try {
      bytes = module.FS.readFile(DRIVE_C + '/' + path);
    } catch (e) {
      message(`${path} is no longer on drive C.`);
      refreshFileList();
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = path.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Why a name from the user's machine cannot be a file's name on drive C,
  // or null when it can.
  function nameProblem(name) {
    if (name === '' || name === '.' || name === '..') return 'it is no file name';
    if (/[/\\]/.test(name)) return 'a name there holds no / or \\';
    if (/[\u0000-\u001f\u007f]/.test(name)) return 'a name there holds no control characters';
    if (new TextEncoder().encode(name).length > 255) return 'the name is longer than 255 bytes';
    return null;
  }

  // Puts the user's files on drive C's root, each whole or not at all. A file
  // already there is never replaced.
  async function uploadFiles(files) {
    if (!module) return;
    const FS = module.FS;
    let put = 0;
    for (const file of files) {
      const shown = JSON.stringify(file.name);
      const problem = nameProblem(file.name);
      if (problem) {
        message(`${shown} was not put on drive C: ${problem}.`);
        continue;
      }
      if (file.size > MAX_UPLOAD_BYTES) {
        message(`${shown} was not put on drive C: it is ${(file.size / 1048576).toFixed(1)} MB, and drive C ` +
                `takes files of at most ${MAX_UPLOAD_BYTES / 1048576} MB from the page.`);
        continue;
      }
      const target = DRIVE_C + '/' + file.name;
      if (existingName(file.name)) {
        message(`${shown} was not put on drive C: a file of that name (in any case) is there already. ` +
                'Rename the file to put it beside the other.');
        continue;
      }
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        message(`${shown} could not be read: ${describe(error)}.`);
        continue;
      }
      if (bytes.length > MAX_UPLOAD_BYTES) {
        message(`${shown} was not put on drive C: it grew past ${MAX_UPLOAD_BYTES / 1048576} MB while read.`);
        continue;
      }
      try {
        FS.writeFile(target, bytes);
        put++;
        message(`${file.name} is on drive C (${bytes.length} bytes).`);
      } catch (error) {
        try {
          FS.unlink(target);
        } catch (e) {
          // nothing was written
        }
        message(`${shown} could not be put on drive C: ${describe(error)}.`);
      }
    }
    if (put > 0) saveDrive();
    refreshFileList();
  }

  // The name of a file at drive C's root that DOS would take for `name`.
  function existingName(name) {
    const lower = name.toLowerCase();
    return module.FS.readdir(DRIVE_C).find((n) => n.toLowerCase() === lower) || null;
  }

  // Keys: the PC takes what the window would take; the rest stays the
  // browser's.
  function modifiers(event) {
    return (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.shiftKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  function onKeyDown(event) {
    if (!module || reelsmith.state !== 'running') return;
    const target = event.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'SELECT' || target.tagName === 'TEXTAREA'))
      return;
    if (event.isComposing) return;
    const size = module.lengthBytesUTF8(event.key) + 1;
    const key = module._malloc(size);
    module.stringToUTF8(event.key, key, size);
    const answer = module._web_key_down(key, modifiers(event), event.repeat ? 1 : 0);
    module._free(key);
    if (answer === 0) return;
    event.preventDefault();
    keyPressedAt = event.timeStamp;
    if (answer === 2) toggleFullScreen();
    wakeProgram();
    // Starting the sound output takes the browser a while: after the
    // picture this key changes has been painted. The key counts as the
    // gesture that allows sound.
    if (!audio) requestAnimationFrame(() => setTimeout(startSound, 0));
    else startSound();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else $('screen-area').requestFullscreen().catch(() => message('The browser did not give full screen.'));
  }
  document.addEventListener('fullscreenchange', layout);

  // The speaker, from the first key or click on (browsers allow sound only
  // after one).
  function startSound() {
    if (audio) {
      if (audio.state === 'suspended' && !soundResting) audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: SAMPLE_RATE });
      quietSince = performance.now();
    } catch (e) {
      audio = null;
      message('No sound: the browser refused an audio output.');
      return;
    }
    const node = audio.createScriptProcessor(SOUND_CHUNK, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      if (!module || reelsmith.state !== 'running') {
        out.fill(0);
        return;
      }
      const at = module._web_sound_fill(out.length) >> 1;
      const samples = module.HEAP16.subarray(at, at + out.length);
      let loud = 0;
      for (let i = 0; i < out.length; i++) {
        out[i] = samples[i] / 32768;
        if (samples[i] > 64 || samples[i] < -64) loud++;
      }
      reelsmith.soundSamples += loud;
      const now = performance.now();
      if (loud > 0) quietSince = now;
      else if (now - quietSince > SOUND_REST_MS && !soundResting) {
        soundResting = true;
        audio.suspend().catch(() => {});
      }
    };
    node.connect(audio.destination);
  }

  // The files of one of the site's groups (library, sample, disks), all
  // fetched at once: [[path, bytes]].
  function fetchGroup(manifest, group) {
    return Promise.all((manifest[group] || []).map(async (path) => {
      const response = await fetch(group + '/' + path.split('/').map(encodeURIComponent).join('/'));
      if (!response.ok) throw new Error(`${group}/${path}: ${response.status} ${response.statusText}`);
      return [path, new Uint8Array(await response.arrayBuffer())];
    }));
  }

  // Puts a group's fetched files below `into`, where the module finds them.
  function putSiteFiles(manifest, group, files, into) {
    const FS = module.FS;
    for (const [path, bytes] of files) {
      const full = into + '/' + path;
      const parts = full.split('/').slice(1, -1);
      let dir = '';
      for (const part of parts) {
        dir += '/' + part;
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      FS.writeFile(full, bytes);
    }
    // DIR shows the dates of files and directories: those they had where
    // the site was made, when the site says them.
    for (const [path, ms] of Object.entries(manifest.times || {})) {
      if (!path.startsWith(group + '/') || typeof ms !== 'number') continue;
      const full = into + path.slice(group.length);
      if (FS.analyzePath(full).exists) FS.utime(full, ms, ms);
    }
  }

  // The group of the site's files the program needs besides drive C:
  // INSTALL and the PC's prompt have the distribution disks in drive A.
  function programGroup() {
    return { install: 'disks', pc: 'disks', frames: 'sample' }[program] || null;
  }

  // The machine options the program runs with, once the module is there
  // and drive C mounted; `files` are the program's group's.
  async function programArguments(manifest, files) {
    const args = [program];
    if (query.get('clock') === 'free') args.push('--free-clock');
    args.push('--drive', 'C=' + DRIVE_C, '--trace', TRACE);
    // Drive C gets the sample library when it has none, as a new user's
    // working directory does.
    if (!existingName('BESTHUES')) {
      putSiteFiles(manifest, 'library', await fetchGroup(manifest, 'library'), SITE + '/library');
      module.FS.writeFile(DRIVE_C + '/BESTHUES', module.FS.readFile(SITE + '/library/BESTHUES'));
      saveDrive();
    }
    const group = programGroup();
    if (group) putSiteFiles(manifest, group, files, SITE + '/' + group);
    // The disks in order, the next one going in at Ctrl+F4 or the button.
    if (group === 'disks') {
      const disks = (manifest.disk_order || []).map((d) => SITE + '/disks/' + d);
      if (disks.length) args.push('--drive', 'A=' + disks.join(','));
    }
    if (query.has('time')) args.push('--time', query.get('time'));
    if (query.has('type')) args.push('--type', query.get('type'));
    return args;
  }

  function setUpPage() {
    for (const link of document.querySelectorAll('nav a')) {
      if (link.dataset.program === program) link.classList.add('current');
    }
    $('next-disk').classList.toggle('hidden', program !== 'install' && program !== 'pc');
    $('next-disk').addEventListener('click', (event) => {
      startSound();
      if (module && reelsmith.state === 'running') {
        module._web_next_disk(event.shiftKey ? 1 : 0);
        wakeProgram();
      }
      canvas.focus();
    });
    $('run-again').addEventListener('click', () => location.reload());
    $('download').addEventListener('click', () => {
      download();
      canvas.focus();
    });
    $('drive-files').addEventListener('focus', refreshFileList);
    $('upload').addEventListener('change', async (event) => {
      await uploadFiles(Array.from(event.target.files));
      event.target.value = '';
      canvas.focus();
    });
    const body = document.body;
    body.addEventListener('dragover', (event) => {
      event.preventDefault();
      body.classList.add('dragging');
    });
    body.addEventListener('dragleave', () => body.classList.remove('dragging'));
    body.addEventListener('drop', (event) => {
      event.preventDefault();
      body.classList.remove('dragging');
      const items = Array.from(event.dataTransfer.items || []);
      const folders = items.filter((i) => i.webkitGetAsEntry && i.webkitGetAsEntry() && i.webkitGetAsEntry().isDirectory);
      if (folders.length) message('Folders are not put on drive C: drop the files in them.');
      const files = Array.from(event.dataTransfer.files || []).filter((f, n) => !(items[n] && folders.includes(items[n])));
      uploadFiles(files);
    });
    // A new # names new keys: the program starts again with them.
    window.addEventListener('hashchange', () => location.reload());
    window.addEventListener('keydown', onKeyDown);
    canvas.addEventListener('pointerdown', () => {
      startSound();
      canvas.focus();
    });
    window.addEventListener('pagehide', () => {
      if (idbMounted && module) module.FS.syncfs(false, () => {});
    });
    layout();
    canvas.focus();
  }

  async function start() {
    setUpPage();
    if (!PROGRAMS.includes(program)) {
      message(`There is no program "${program}" here: choose TINTA, INSTALL, the PC or the frame player.`);
      reelsmith.state = 'ended';
      setState('No program.');
      return;
    }
    setState(`${programTitle()}: loading…`);
    // The site's files come while the module compiles.
    const manifestReady = fetch('files.json').then((response) => {
      if (!response.ok) throw new Error(`files.json: ${response.status} ${response.statusText}`);
      return response.json();
    });
    const filesReady = manifestReady.then((manifest) => (programGroup() ? fetchGroup(manifest, programGroup()) : []));
    // A failure is told once, below, when the files are awaited.
    filesReady.catch(() => {});
    try {
      module = await createReelsmith({
        page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      });
      await mountDriveC();
      const args = await programArguments(await manifestReady, await filesReady);
      refreshFileList();
      reelsmith.state = 'running';
      setState(`${programTitle()} is running.`);
      module.callMain(args);
    } catch (error) {
      message(`The page could not start the program: ${describe(error)}`);
      reelsmith.state = 'ended';
      setState('Not started.');
    }
  }

  start();
})();
