// The game's tones. Browsers start sound only from a user's gesture: the
// first key or click is one. A running audio context keeps the output
// rendering silence, about a percent of a core, so it runs only around
// keys and tones: every key and click wakes it, since that is what makes a
// beep, and it sleeps after a second of quiet.
let audio = null, tone = null, audioSleep = null;

export function wakeAudio() {
  if (!audio) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
  }
  audio.resume();
  clearTimeout(audioSleep);
  audioSleep = setTimeout(() => { if (!tone) audio.suspend(); }, 1000);
}

// A square wave of `hz`, or silence for 0.
export function playTone(hz) {
  if (tone) {
    tone.stop();
    tone = null;
  }
  if (hz > 0 && audio) {
    const oscillator = audio.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    const volume = audio.createGain();
    volume.gain.value = 0.1;
    oscillator.connect(volume);
    volume.connect(audio.destination);
    oscillator.start();
    tone = oscillator;
  }
  wakeAudio();  // the second of quiet counts from the tone's end
}
