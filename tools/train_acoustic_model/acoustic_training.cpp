/*
 * Trains the acoustic models of a dialect folder from a corpus and writes the files the engine
 * decodes with. Training and held-out utterances are loaded with one feature front end per job.
 * Normalisation is measured on the training set, and per-stream code books are built by k-means.
 * Context-free phone models go through uniform segmentation, Viterbi and Baum-Welch passes,
 * followed by phone books and context models cloned from, or tied to, their phone. The run writes
 * "LDA", "Speech", "Syllable", optional gender models and the "Resources" keys, then scores the
 * held-out set twice: with the trainer's own scorer and with the engine's HMM database reading the
 * written "Speech".
 */
#include "tools/train_acoustic_model/acoustic_training.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <set>

#include "common/parallel_for.h"
#include "engine/LIB_C_rHMMDataBase/c_r_hmm_data_base.h"
#include "engine/core/files/resources.h"
#include "platform/file_access.h"
#include "tools/build_language_data/pinyin.h"
#include "tools/build_language_data/vocabulary.h"
#include "tools/train_acoustic_model/corpus_list.h"
#include "tools/train_acoustic_model/model_file.h"
#include "tools/train_acoustic_model/reestimation.h"
#include "tools/train_acoustic_model/text_file.h"
#include "tools/train_acoustic_model/wave_file.h"

namespace train_acoustic_model {

namespace {

// Pairs each utterance's normalised features with its HMM sequence. An utterance with a unit that
// has no model is dropped, so later passes may count fewer utterances than they were given. The
// result points into the utterances, which must outlive it.
std::vector<TrainingUtterance> Sequences(const AcousticModel& model,
                                         const std::vector<const Utterance*>& utterances) {
  std::vector<TrainingUtterance> out;
  for (const Utterance* u : utterances) {
    std::vector<int> hmms = HmmSequence(model, u->labels);
    if (!hmms.empty()) out.push_back({&u->normalised, std::move(hmms)});
  }
  return out;
}

// Drops one trailing tone digit from 1 to 5. For example, "ang3" becomes "ang", while "sil" and an
// empty string come back unchanged.
std::string Toneless(const std::string& phone) {
  return !phone.empty() && phone.back() >= '1' && phone.back() <= '5' ? phone.substr(0, phone.size() - 1)
                                                                      : phone;
}

// Counts a frame classified as `best` whose aligned HMM is `truth`.
void CountFrame(const AcousticModel& model, int best, int truth, long long* correct, long long* toneless) {
  // Compares centre phones, not HMMs. A frame scored by one context model of a phone still counts
  // as correct against another context model of the same phone.
  const std::string found = CenterPhone(model.hmms[best].name),
                    expected = CenterPhone(model.hmms[truth].name);
  *correct += found == expected;
  *toneless += Toneless(found) == Toneless(expected);
}

// The HMM that owns each state (the first one listed), for classification.
std::vector<int> StateOwners(const AcousticModel& model) {
  // States that no HMM lists keep -1 and are never used for classification. A state shared by a
  // tied HMM stays owned by the HMM that listed it first.
  std::vector<int> owner(model.states.size(), -1);
  for (std::size_t h = 0; h < model.hmms.size(); ++h)
    for (int s : model.hmms[h].states)
      if (owner[s] < 0) owner[s] = static_cast<int>(h);
  return owner;
}

// "1.0,0.5": the "Vastel" key's form of the stream weights.
std::string StreamWeightsText(const TrainingOptions& options) {
  // Numbers are joined with a comma and no spaces, each rounded to one decimal place. An empty
  // weight list gives an empty string.
  std::string text;
  for (float w : options.streamWeights) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", w);
    if (!text.empty()) text += ',';
    text += number;
  }
  return text;
}

// failed marks an error that must stop training, which is different from a list that loads with no
// usable utterances.
struct LoadedSet {
  std::vector<Utterance> utterances;
  bool failed = false;
};

// The utterances of a corpus list, their features extracted on a thread per
// front end of `extractors`.
LoadedSet LoadSet(const std::string& list_path, const std::string& folder,
                  const std::set<std::string>& inventory, std::vector<FeatureExtractor>& extractors,
                  std::ostream& errors) {
  LoadedSet set;
  const auto text = ReadText(list_path);
  if (!text) {
    errors << "train_acoustic_model: cannot read " << list_path << "\n";
    set.failed = true;
    return set;
  }
  std::vector<std::string> problems;
  // Problems found while parsing the list are reported and their entries skipped. Only the entries
  // returned here are loaded.
  const std::vector<CorpusEntry> entries = ParseCorpusList(*text, folder, inventory, &problems);
  for (const std::string& problem : problems) errors << list_path << ": " << problem << " (skipped)\n";

  // Job j owns extractors[j] and takes entries j, j + jobs, j + 2·jobs and so on. With 3 jobs and
  // 7 entries, job 0 takes 0, 3 and 6. Each job writes only its own slots of loaded, so no
  // extractor or slot is shared between threads.
  const std::size_t jobs = extractors.size();
  struct Loaded {
    bool unreadable = false;
    std::optional<Features> features;
    std::string error;
  };
  std::vector<Loaded> loaded(entries.size());
  wrendle::ParallelFor(jobs, jobs, [&](std::size_t job) {
    FeatureExtractor& extractor = extractors[job];
    for (std::size_t i = job; i < entries.size(); i += jobs) {
      const auto samples = ReadWave(entries[i].wave, extractor.SamplingRate(), &loaded[i].error);
      if (!samples)
        loaded[i].unreadable = true;
      else
        loaded[i].features = extractor.Extract(*samples, &loaded[i].error);
    }
  });
  // Results are collected in list order after the parallel part, so messages and utterance order
  // do not depend on thread timing.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A wave that cannot be read stops the whole set, while a failed feature extraction only skips
    // that utterance.
    if (loaded[i].unreadable) {
      errors << "train_acoustic_model: " << entries[i].wave << ": " << loaded[i].error
             << " (convert the corpus first)\n";
      set.failed = true;
      return set;
    }
    if (!loaded[i].features) {
      errors << entries[i].wave << ": " << loaded[i].error << " (skipped)\n";
      continue;
    }
    Utterance u;
    u.raw = std::move(*loaded[i].features);
    u.labels = LabelSyllables(entries[i].syllables);
    u.gender = entries[i].gender;
    set.utterances.push_back(std::move(u));
  }
  return set;
}

// A gender of 0 takes every utterance; 'M' or 'F' keeps only that group. The pointers stay valid
// only while the vector is not resized.
std::vector<const Utterance*> Pointers(const std::vector<Utterance>& utterances, char gender = 0) {
  std::vector<const Utterance*> out;
  for (const Utterance& u : utterances)
    if (gender == 0 || u.gender == gender) out.push_back(&u);
  return out;
}

}  // namespace

// Starts from the folder's existing "Resources", so keys this function does not touch survive. A
// file that exists but fails to merge stops the function before anything is written.
bool WriteResourceKeys(const std::string& folder, const TrainingOptions& options) {
  const std::string path = folder + "/Resources";
  vok::Resources resources;
  if (platform::FileExists(path) && resources.Merge(path.c_str()) != 0) return false;
  resources.Put("Vastel", "StreamWeights", StreamWeightsText(options).c_str());
  resources.PutFloat("Vastel", "LogDensityWeight", options.logDensityWeight);
  resources.PutFloat("Vastel", "HMMBailOut", options.bailOut);
  resources.PutFloat("Search", "LogProbMultiple", options.logProbMultiple);
  // A key these models do not set goes (Delete leaves an absent key alone).
  if (options.syllableInsertionPenalty) {
    resources.PutInt("Search", "SyllableInsertionPenalty", *options.syllableInsertionPenalty);
  } else {
    resources.Delete("Search", "SyllableInsertionPenalty");
  }
  if (options.discriminantDims > 0) {
    // An absolute path, so the engine finds the matrix whatever its working directory is.
    resources.Put("Vastel", "LDA_MatrixFileName", std::filesystem::absolute(folder + "/LDA").string().c_str());
  } else {
    resources.Delete("Vastel", "LDA_MatrixFileName");
  }
  // The models have no skip transitions.
  resources.PutInt("Search", "HMMSkipState", 0);
  // The models are decoded with the front end they were trained with: a
  // specification file goes into the folder as "FrontEnd", the built-in
  // set-up needs none (one left from an earlier training would mislead).
  if (options.frontEndSpec.empty()) {
    resources.Delete("FrontEnd", "FrontEndSpecFile");
  } else {
    // If the specification cannot be read or copied, the function returns before "Resources" is
    // written.
    const auto spec = ReadText(options.frontEndSpec);
    const std::string copy = std::filesystem::absolute(folder + "/FrontEnd").string();
    if (!spec || !WriteText(copy, *spec)) return false;
    resources.Put("FrontEnd", "FrontEndSpecFile", copy.c_str());
  }
  return resources.Write(path.c_str()) == 0;
}

// The side n is the rounded square root of the element count. For example, 1521 values give the
// header "39 39" and 39 rows read in row-major order. %.9g keeps enough digits to restore each
// float.
std::string LdaMatrixText(const std::vector<float>& projection) {
  const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(projection.size()))));
  std::string text = std::to_string(n) + " " + std::to_string(n) + "\n";
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      char number[32];
      std::snprintf(number, sizeof number, "%s%.9g", c == 0 ? "" : " ", projection[r * n + c]);
      text += number;
    }
    text += "\n";
  }
  return text;
}

// Builds one code book per stream by running k-means over the frames of every utterance joined
// together, with the dimension taken from that stream's means. Centres are quantised once all the
// books exist.
AcousticModel InitialModel(const StreamNormalisation& normalisation,
                           const std::vector<const Features*>& normalised, const TrainingOptions& options) {
  AcousticModel model;
  model.normalisation = normalisation;
  model.logDensityWeight = options.logDensityWeight;
  const std::size_t streams = normalisation.means.size();
  KMeansOptions kmeans;
  kmeans.size = options.gaussians;
  kmeans.jobs = options.jobs;
  for (std::size_t s = 0; s < streams; ++s) {
    std::vector<float> data;
    const int dim = static_cast<int>(normalisation.means[s].size());
    for (const Features* f : normalised)
      data.insert(data.end(), f->streams[s].values.begin(), f->streams[s].values.end());
    model.books.push_back({TrainCodeBook(data, dim, kmeans)});
  }
  model.QuantiseCentres();
  return model;
}

void NormaliseUtterance(const AcousticModel& model, Utterance& utterance) {
  // The raw features are kept next to the normalised copy, because DatabaseFrameAccuracy feeds raw
  // frames to the engine's database.
  utterance.normalised = utterance.raw;
  Normalise(model.normalisation, utterance.normalised);
}

void ReportPass(std::ostream& log, const char* pass, int number, const PassResult& result) {
  char line[160];
  // Lines longer than the 160-byte buffer are cut off rather than overflowing it.
  std::snprintf(line, sizeof line, "%-22s %2d: log likelihood %.4f per frame (%d utterances, %lld frames)\n",
                pass, number, result.logLikelihood, result.utterances, result.frames);
  log << line << std::flush;
}

std::vector<int> PhoneSequence(const AcousticModel& model, const UnitLabels& labels) {
  // Replacing each context with its bare phone makes HmmSequence pick the phone models, even when
  // context models already exist.
  UnitLabels plain = labels;
  plain.contexts = plain.phones;
  return HmmSequence(model, plain);
}

// Each position tries the context name first, then the bare phone. One position with neither makes
// the whole result empty, and callers take that as a sign to skip the utterance. contexts is read
// at the same positions as phones.
std::vector<int> HmmSequence(const AcousticModel& model, const UnitLabels& labels) {
  std::vector<int> hmms;
  for (std::size_t i = 0; i < labels.phones.size(); ++i) {
    int hmm = model.HmmIndex(labels.contexts[i]);
    if (hmm < 0) hmm = model.HmmIndex(labels.phones[i]);
    if (hmm < 0) return {};
    hmms.push_back(hmm);
  }
  return hmms;
}

std::vector<double> TrainContextFree(AcousticModel& model, const std::vector<const Utterance*>& utterances,
                                     const TrainingOptions& options, std::ostream& log) {
  std::set<std::string> phones;
  for (const Utterance* u : utterances) phones.insert(u->labels.phones.begin(), u->labels.phones.end());
  // Silence and every phone seen in the training labels get a model unless one already exists, so
  // calling this again keeps trained models.
  if (model.HmmIndex(kSilence) < 0) model.AddHmm(kSilence);
  for (const std::string& phone : phones)
    if (model.HmmIndex(phone) < 0) model.AddHmm(phone);
  Reestimation reestimation(model, options.jobs);
  std::vector<double> curve;
  // Context-free sequences: the phones only, whatever context models exist.
  std::vector<TrainingUtterance> sequences;
  for (const Utterance* u : utterances) {
    std::vector<int> hmms = PhoneSequence(model, u->labels);
    if (!hmms.empty()) sequences.push_back({&u->normalised, std::move(hmms)});
  }
  // The uniform segmentation gives the first state statistics, and the Viterbi passes refine them.
  // Only the Baum-Welch passes add to the returned curve; with viterbiIterations at 0, Baum-Welch
  // starts straight from the segmentation.
  const PassResult flat = reestimation.UniformSegmentation(sequences);
  log << "uniform segmentation: " << flat.utterances << " utterances, " << flat.frames << " frames\n";
  for (int i = 1; i <= options.viterbiIterations; ++i) {
    const PassResult r = reestimation.Viterbi(sequences);
    ReportPass(log, "Viterbi alignment", i, r);
  }
  for (int i = 1; i <= options.iterations; ++i) {
    const PassResult r = reestimation.BaumWelch(sequences);
    ReportPass(log, "Baum-Welch", i, r);
    curve.push_back(r.logLikelihood);
  }
  return curve;
}

std::vector<double> TrainInContext(AcousticModel& model, const std::vector<const Utterance*>& utterances,
                                   const std::vector<std::string>& contexts, const TrainingOptions& options,
                                   std::ostream& log) {
  // Occurrences are counted per context name across all training labels.
  std::map<std::string, int> occurrences;
  for (const Utterance* u : utterances)
    for (const std::string& name : u->labels.contexts) ++occurrences[name];
  int own = 0, shared = 0;
  std::set<std::string> listed(contexts.begin(), contexts.end());
  for (const auto& [name, count] : occurrences) {
    // A context gets its own model only if it is not silence, occurs at least
    // minContextOccurrences times, has no model yet, and its centre phone has one. Cloning starts
    // it from that phone's model.
    if (name == kSilence || count < options.minContextOccurrences || model.HmmIndex(name) >= 0) continue;
    const int phone = model.HmmIndex(CenterPhone(name));
    if (phone < 0) continue;
    model.CloneHmm(name, phone);
    ++own;
  }
  std::vector<double> curve;
  // Created after the cloning so that the clones are among the models it reestimates.
  Reestimation reestimation(model, options.jobs, model.HasPhoneBooks());
  const std::vector<TrainingUtterance> sequences = Sequences(model, utterances);
  for (int i = 1; i <= options.contextIterations; ++i) {
    const PassResult r = reestimation.BaumWelch(sequences);
    ReportPass(log, "Baum-Welch in context", i, r);
    curve.push_back(r.logLikelihood);
  }
  // Listed contexts still without a model are tied to their phone only after training. Tying them
  // earlier would have put them into the training sequences in place of the phone. They add names
  // but no states of their own.
  for (const std::string& name : listed) {
    if (model.HmmIndex(name) >= 0) continue;
    const int phone = model.HmmIndex(CenterPhone(name));
    if (phone < 0) continue;
    model.TieHmm(name, phone);
    ++shared;
  }
  log << own << " context models of their own, " << shared << " sharing their phone's states\n";
  return curve;
}

// Reestimates the model it is given, in place, with Baum-Welch passes on one group of utterances
// only. The caller passes a copy so that the shared model is left as it was.
std::vector<double> Adapt(AcousticModel& model, const std::vector<const Utterance*>& utterances,
                          int iterations, const TrainingOptions& options, std::ostream& log) {
  std::vector<double> curve;
  Reestimation reestimation(model, options.jobs, model.HasPhoneBooks());
  const std::vector<TrainingUtterance> sequences = Sequences(model, utterances);
  for (int i = 1; i <= iterations; ++i) {
    const PassResult r = reestimation.BaumWelch(sequences);
    ReportPass(log, "Baum-Welch (group)", i, r);
    curve.push_back(r.logLikelihood);
  }
  return curve;
}

// For each held-out utterance, the Viterbi path gives the reference HMM of each frame, and the
// forward log likelihood is added to the total. Each frame is then classified by the best-scoring
// owned state across the whole model. Utterances with no path or a non-finite likelihood are left
// out of every figure. For example, 720 correct out of 1000 frames gives an accuracy of 0.72.
HeldOutFigures MeasureHeldOut(const AcousticModel& model, const std::vector<const Utterance*>& utterances,
                              const TrainingOptions& options) {
  HeldOutFigures figures;
  const std::vector<int> owner = StateOwners(model);
  double log_likelihood = 0.0;
  long long correct = 0, toneless = 0;
  for (const TrainingUtterance& u : Sequences(model, utterances)) {
    double score = 0.0;
    const std::vector<int> path = ViterbiAlignment(model, u, &score);
    const double total = ForwardLogLikelihood(model, u);
    if (path.empty() || !std::isfinite(total)) continue;
    ++figures.utterances;
    figures.frames += u.features->frames;
    log_likelihood += total;
    FrameScorer scorer(model, *u.features);
    for (int t = 0; t < u.features->frames; ++t) {
      double best = -std::numeric_limits<double>::infinity();
      int best_state = 0;
      for (std::size_t s = 0; s < model.states.size(); ++s) {
        if (owner[s] < 0) continue;
        const double ll = scorer.State(t, static_cast<int>(s), options.streamWeights);
        if (ll > best) {
          best = ll;
          best_state = static_cast<int>(s);
        }
      }
      // path[t] is a position in the utterance's HMM sequence, so u.hmms turns it into the model
      // index.
      CountFrame(model, owner[best_state], u.hmms[path[t]], &correct, &toneless);
    }
  }
  if (figures.frames > 0) {
    figures.logLikelihoodPerFrame = log_likelihood / static_cast<double>(figures.frames);
    figures.frameAccuracy = static_cast<double>(correct) / static_cast<double>(figures.frames);
    figures.tonelessAccuracy = static_cast<double>(toneless) / static_cast<double>(figures.frames);
  }
  return figures;
}

// Loads the written model file through the engine's HMM database with the same Vastel keys. This
// shows whether the engine's scoring of the written file agrees with the trainer's. If the file
// fails to read, the figures stay at zero, and the log-likelihood figure is never set here.
HeldOutFigures DatabaseFrameAccuracy(const std::string& path, const AcousticModel& model,
                                     const std::vector<const Utterance*>& utterances,
                                     const TrainingOptions& options) {
  C_rMemory memory;
  C_rHMMDataBase database;
  vok::Resources resources;
  resources.Put("Vastel", "StreamWeights", StreamWeightsText(options).c_str());
  resources.PutFloat("Vastel", "LogDensityWeight", options.logDensityWeight);
  resources.PutFloat("Vastel", "HMMBailOut", options.bailOut);
  if (!model.normalisation.projection.empty())
    resources.Put("Vastel", "LDA_MatrixFileName", (std::filesystem::path(path).parent_path() / "LDA").string().c_str());
  database.set_Memory(&memory);
  HeldOutFigures figures;
  if (database.read_file(path.c_str(), 1, resources) != 0) return figures;
  const std::vector<int> owner = StateOwners(model);
  std::vector<int> candidates;  // HMMs that own their states
  for (std::size_t h = 0; h < model.hmms.size(); ++h)
    if (owner[model.hmms[h].states[0]] == static_cast<int>(h)) candidates.push_back(static_cast<int>(h));
  long long correct = 0, toneless = 0;
  int frame_number = 0;
  for (const TrainingUtterance& u : Sequences(model, utterances)) {
    double score = 0.0;
    const std::vector<int> alignment = ViterbiAlignment(model, u, &score);
    if (alignment.empty()) continue;
    ++figures.utterances;
    const Utterance* source = nullptr;
    // Finds the utterance whose normalised features this sequence points to, so that its raw
    // streams can be fed in.
    for (const Utterance* candidate : utterances)
      if (&candidate->normalised == u.features) source = candidate;
    std::vector<int> dims;
    for (const StreamFrames& stream : source->raw.streams) dims.push_back(stream.dim);
    // The database receives the raw frames; normalisation is left to the database, which gets the
    // LDA key when a projection exists.
    for (int t = 0; t < u.features->frames; ++t) {
      std::vector<const float*> vectors;
      for (const StreamFrames& stream : source->raw.streams) vectors.push_back(stream.Frame(t));
      const C_rStreamVectors input{static_cast<int>(dims.size()), dims.data(), vectors.data()};
      // The frame number keeps counting across utterances and is never reset.
      database.assign_ThreadInput(0, frame_number++, input);
      float best = -std::numeric_limits<float>::infinity();
      int best_hmm = 0;
      for (int h : candidates) {
        // Scores states 0 to 2 of each candidate and keeps the HMM with the best single state
        // score.
        for (int s = 0; s < 3; ++s) {
          const float value = database.get_StateScore(h, s, 0);
          if (value > best) {
            best = value;
            best_hmm = h;
          }
        }
      }
      ++figures.frames;
      CountFrame(model, best_hmm, u.hmms[alignment[t]], &correct, &toneless);
    }
  }
  database.free_all();
  if (figures.frames > 0) {
    figures.frameAccuracy = static_cast<double>(correct) / static_cast<double>(figures.frames);
    figures.tonelessAccuracy = static_cast<double>(toneless) / static_cast<double>(figures.frames);
  }
  return figures;
}

std::string SyllableSpelling(const AcousticModel& model, const std::vector<std::string>& inventory) {
  // The vocabulary stage spells a syllable with a listed context name, else
  // with a listed phone: every phone is listed, so no syllable drops out and
  // the syllables keep their numbers.
  std::vector<std::string> names;
  for (const HmmEntry& hmm : model.hmms) names.push_back(hmm.name);
  for (const std::string& syllable : inventory)
    for (const std::string& phone : build_language_data::SyllablePhones(syllable)) names.push_back(phone);
  return build_language_data::SyllableText(inventory, &names);
}

// Returns 0 on success and 1 on any failure, after writing the reason to errors. Files written
// before a failure stay in place.
int TrainDialectFolder(const std::string& corpus, const std::string& syllable_file, const std::string& out,
                       const std::string& names_file, const TrainingOptions& options, std::ostream& log,
                       std::ostream& errors) {
  const auto syllable_text = ReadText(syllable_file);
  if (!syllable_text) {
    errors << "train_acoustic_model: cannot read " << syllable_file << "\n";
    return 1;
  }
  const std::vector<std::string> inventory = ReadSyllableInventory(*syllable_text);
  if (inventory.empty()) {
    errors << "train_acoustic_model: no syllables in " << syllable_file << "\n";
    return 1;
  }
  const std::set<std::string> inventory_set(inventory.begin(), inventory.end());
  // A front end per job; both lists load through them.
  std::vector<FeatureExtractor> extractors(std::max(1u, options.jobs));
  for (FeatureExtractor& extractor : extractors)
    if (!extractor.Setup(options.frontEndSpec)) {
      errors << "train_acoustic_model: the front end refuses its set-up\n";
      return 1;
    }
  LoadedSet training = LoadSet(corpus + "/train.list", corpus, inventory_set, extractors, errors);
  if (training.failed) return 1;
  LoadedSet held_out;
  // The held-out list is optional; without it, no held-out figures are reported.
  if (platform::FileExists(corpus + "/heldout.list")) {
    held_out = LoadSet(corpus + "/heldout.list", corpus, inventory_set, extractors, errors);
    if (held_out.failed) return 1;
  }
  long long frames = 0;
  for (const Utterance& u : training.utterances) frames += u.raw.frames;
  // Frames times the frame shift, in minutes. For example, 360000 frames at 0.01 s give 60 min.
  const double minutes = static_cast<double>(frames) * extractors.front().FrameShiftSeconds() / 60.0;
  log << training.utterances.size() << " training utterances (" << frames << " frames, " << minutes
      << " min), " << held_out.utterances.size() << " held-out\n";
  if (training.utterances.empty()) {
    errors << "train_acoustic_model: no training utterances\n";
    return 1;
  }

  std::vector<const Features*> raw;
  for (const Utterance& u : training.utterances) raw.push_back(&u.raw);
  const StreamNormalisation normalisation = MeasureNormalisation(raw);
  AcousticModel model;
  {
    // The normalised copies are needed only for k-means and are freed at the end of the block.
    // Without the reserve, push_back could reallocate the vector and leave earlier pointers
    // dangling.
    std::vector<Features> normalised;
    normalised.reserve(training.utterances.size());
    std::vector<const Features*> pointers;
    for (const Utterance& u : training.utterances) {
      normalised.push_back(u.raw);
      Normalise(normalisation, normalised.back());
      pointers.push_back(&normalised.back());
    }
    model = InitialModel(normalisation, pointers, options);
  }
  log << "code books of " << options.gaussians << " Gaussians for " << model.books.size() << " streams\n";
  // Each utterance is normalised with the model's normalisation, which training works on from here
  // on.
  wrendle::ParallelFor(training.utterances.size(), options.jobs,
                       [&](std::size_t i) { NormaliseUtterance(model, training.utterances[i]); });

  const std::vector<const Utterance*> all = Pointers(training.utterances);
  TrainContextFree(model, all, options, log);
  std::vector<Utterance*> editable;
  for (Utterance& u : training.utterances) editable.push_back(&u);
  TrainPhoneBooks(model, editable, options, log);
  // The held-out set is normalised only after TrainPhoneBooks, using the model's normalisation as
  // it stands at that point.
  wrendle::ParallelFor(held_out.utterances.size(), options.jobs,
                       [&](std::size_t i) { NormaliseUtterance(model, held_out.utterances[i]); });
  std::set<std::string> context_names;
  for (const std::string& syllable : inventory) {
    const UnitLabels labels = LabelSyllables({syllable});
    // Labels each syllable on its own and keeps its context names without the first and last
    // label. These names are the ones tied when they get no model of their own.
    context_names.insert(labels.contexts.begin() + 1, labels.contexts.end() - 1);
  }
  TrainInContext(model, all, {context_names.begin(), context_names.end()}, options, log);

  std::string error;
  // "LDA" is written only when a projection exists, and before "Speech".
  if (!model.normalisation.projection.empty() &&
      !WriteText(out + "/LDA", LdaMatrixText(model.normalisation.projection))) {
    errors << "train_acoustic_model: cannot write " << out << "/LDA\n";
    return 1;
  }
  if (!WriteModelFile(model, options.streamWeights, out + "/Speech", &error)) {
    errors << "train_acoustic_model: " << error << "\n";
    return 1;
  }
  log << "wrote " << out << "/Speech (" << model.hmms.size() << " HMMs, " << model.states.size()
      << " states)\n";
  if (!WriteText(out + "/Syllable", SyllableSpelling(model, inventory))) {
    errors << "train_acoustic_model: cannot write " << out << "/Syllable\n";
    return 1;
  }
  if (!names_file.empty()) {
    std::string names;
    for (const HmmEntry& hmm : model.hmms) names += hmm.name + "\n";
    if (!WriteText(names_file, names)) {
      errors << "train_acoustic_model: cannot write " << names_file << "\n";
      return 1;
    }
  }
  const std::vector<const Utterance*> male = Pointers(training.utterances, 'M');
  const std::vector<const Utterance*> female = Pointers(training.utterances, 'F');
  // Gender models are written only when both genders occur. Each adapts its own copy of the final
  // model, so "Speech" is unchanged.
  if (!male.empty() && !female.empty()) {
    for (const auto& [name, group] : {std::pair{"SpeechM", &male}, std::pair{"SpeechF", &female}}) {
      AcousticModel adapted = model;
      log << name << ":\n";
      Adapt(adapted, *group, options.groupIterations, options, log);
      if (!WriteModelFile(adapted, options.streamWeights, out + "/" + name, &error)) {
        errors << "train_acoustic_model: " << error << "\n";
        return 1;
      }
    }
  }
  // Written after all the model files, so "Resources" refers only to files that exist.
  if (!WriteResourceKeys(out, options)) {
    errors << "train_acoustic_model: cannot update " << out << "/Resources\n";
    return 1;
  }
  // Held-out figures come last because the database comparison reads the "Speech" file written
  // above.
  if (!held_out.utterances.empty()) {
    const std::vector<const Utterance*> tests = Pointers(held_out.utterances);
    const HeldOutFigures figures = MeasureHeldOut(model, tests, options);
    const HeldOutFigures database = DatabaseFrameAccuracy(out + "/Speech", model, tests, options);
    char line[400];
    std::snprintf(line, sizeof line,
                  "held out: %d utterances, %lld frames: log likelihood %.4f per frame; phone frame accuracy "
                  "%.1f %% (trainer), %.1f %% (database); toneless %.1f %% (trainer), %.1f %% (database)\n",
                  figures.utterances, figures.frames, figures.logLikelihoodPerFrame,
                  100.0 * figures.frameAccuracy, 100.0 * database.frameAccuracy,
                  100.0 * figures.tonelessAccuracy, 100.0 * database.tonelessAccuracy);
    log << line;
  }
  return 0;
}

}  // namespace train_acoustic_model
